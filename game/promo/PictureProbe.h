// The size a PNG or WebP picture says it has, read from its header before
// anything decodes it, so that a small download cannot unpack into a huge
// picture.
//
//   PictureProbe::Size s;
//   if (PictureProbe::read(bytes, s) && s.width <= 1024 && s.height <= 1024) ... decode ...
#pragma once

#include <string>

namespace PictureProbe {

struct Size {
    int width = 0;
    int height = 0;
};

// False when the bytes are neither a PNG nor a WebP, or the header is cut.
bool read(const std::string& bytes, Size& out);

}  // namespace PictureProbe
