// The pictures of the game, loaded once: a name is looked up through the
// resource search paths, decoded (PNG, WebP) and kept by its full path.
//
//   lv::Texture* wall = lv::TextureCache::instance().get("white.png");   // not owned
//   if (!wall) wall = lv::TextureCache::instance().white();
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace lv {

// Pictures loaded from the resource search paths, cached by full path.
// get() returns nullptr for a missing or unreadable picture, never throws.
class TextureCache {
public:
    static TextureCache& instance();
    Texture* get(const std::string& name);
    // A 1 x 1 opaque white texture (what "no texture" draws with).
    Texture* white();
    void remove(const std::string& name);
    void clear();

private:
    TextureCache() = default;
    struct Entry;
    std::vector<std::pair<std::string, RefPtr<Texture>>> entries_;
    RefPtr<Texture> white_;
    // Names already resolved to full paths, valid while the search paths
    // are those they were resolved with: thousands of sprites of one picture
    // then cost no file-system look-ups.
    std::unordered_map<std::string, std::string> resolved_;
    std::vector<std::string> resolvedWith_;
};

}  // namespace lv
