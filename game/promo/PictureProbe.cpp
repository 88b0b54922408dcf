/*
 * Recognises a picture by its fixed marker bytes and takes the size from known header offsets,
 * without decoding. read tries png, then webp; each checks the length before touching a byte and
 * writes the result only on success, so a refused input leaves the caller's Size as it was.
 */
#include "game/promo/PictureProbe.h"

#include <cstdint>
#include <cstring>

namespace PictureProbe {

namespace {

// Without the unsigned cast a byte such as 0x89 could be sign-extended and spoil the shifts and
// ors.
uint32_t byteAt(const std::string& b, size_t i) { return static_cast<unsigned char>(b[i]); }
uint32_t be32(const std::string& b, size_t i) {
    return byteAt(b, i) << 24 | byteAt(b, i + 1) << 16 | byteAt(b, i + 2) << 8 | byteAt(b, i + 3);
}
uint32_t le16(const std::string& b, size_t i) { return byteAt(b, i) | byteAt(b, i + 1) << 8; }
uint32_t le24(const std::string& b, size_t i) { return le16(b, i) | byteAt(b, i + 2) << 16; }

bool png(const std::string& b, Size& out) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return false;
    const uint32_t w = be32(b, 16), h = be32(b, 20);
    // Larger values would not fit the int fields of Size.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    out = {int(w), int(h)};
    return true;
}

bool webp(const std::string& b, Size& out) {
    // 30 bytes cover the furthest read of all three variants, offset 29.
    if (b.size() < 30 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WEBP") != 0) return false;
    uint32_t w = 0, h = 0;
    if (b.compare(12, 4, "VP8 ") == 0) {
        // A key frame: three tag bytes, the start code, then 14-bit sizes.
        if (byteAt(b, 23) != 0x9d || byteAt(b, 24) != 0x01 || byteAt(b, 25) != 0x2a) return false;
        w = le16(b, 26) & 0x3fff;
        h = le16(b, 28) & 0x3fff;
    } else if (b.compare(12, 4, "VP8L") == 0) {
        if (byteAt(b, 20) != 0x2f) return false;
        // Width and height are packed as 14 bits each, stored minus one: 1023 means 1024.
        const uint32_t bits = byteAt(b, 21) | byteAt(b, 22) << 8 | byteAt(b, 23) << 16 | byteAt(b, 24) << 24;
        w = (bits & 0x3fff) + 1;
        h = ((bits >> 14) & 0x3fff) + 1;
    } else if (b.compare(12, 4, "VP8X") == 0) {
        w = le24(b, 24) + 1;
        h = le24(b, 27) + 1;
    } else {
        return false;
    }
    if (w == 0 || h == 0) return false;
    out = {int(w), int(h)};
    return true;
}

}  // namespace

bool read(const std::string& bytes, Size& out) { return png(bytes, out) || webp(bytes, out); }

}  // namespace PictureProbe
