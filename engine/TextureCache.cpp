#include "engine/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>

#include "engine/Files.h"

namespace lv {

namespace {

void initImageLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
}

// Decodes a picture file into a texture; nullptr when it is not a picture.
Texture* loadPicture(const std::string& path) {
    std::vector<uint8_t> bytes = Files::instance().readAll(path);
    if (bytes.empty()) return nullptr;
    initImageLoaders();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "cannot read picture %s: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    // ABGR8888 is R, G, B, A in memory on every byte order SDL knows.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return nullptr;
    std::vector<uint8_t> pixels(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        std::copy(src, src + size_t(rgba->w) * 4, pixels.begin() + ptrdiff_t(size_t(y) * rgba->w * 4));
    }
    SDL_UnlockSurface(rgba);
    Texture* t = Texture::fromRGBA(pixels.data(), rgba->w, rgba->h);
    SDL_FreeSurface(rgba);
    return t;
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::get(const std::string& name) {
    if (name.empty()) return nullptr;
    const Files& files = Files::instance();
    if (resolvedWith_ != files.searchPaths()) {
        resolved_.clear();
        resolvedWith_ = files.searchPaths();
    }
    if (auto known = resolved_.find(name); known != resolved_.end()) {
        for (auto& [p, t] : entries_) {
            if (p == known->second) return t.get();
        }
        // Removed since: look again.
    }
    std::string path = files.fullPath(name);
    if (path.empty()) return nullptr;
    Texture* found = nullptr;
    for (auto& [p, t] : entries_) {
        if (p == path) found = t.get();
    }
    if (!found) {
        found = loadPicture(path);
        if (!found) return nullptr;
        entries_.emplace_back(path, RefPtr<Texture>(found));
        found->release();  // the cache's RefPtr holds it now
    }
    resolved_[name] = path;
    return found;
}

Texture* TextureCache::white() {
    if (!white_) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        Texture* t = Texture::fromRGBA(pixel, 1, 1);
        white_ = t;
        t->release();
    }
    return white_.get();
}

void TextureCache::remove(const std::string& name) {
    std::string path = Files::instance().fullPath(name);
    if (path.empty()) path = name;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == path; }),
                   entries_.end());
}

void TextureCache::clear() {
    entries_.clear();
    white_.reset();
}

}  // namespace lv
