#include "engine/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/Files.h"

namespace lv {

namespace {

constexpr int kFirstChannelCount = 16;
// Far more than the game ever layers; a runaway caller gets silence, not an
// ever-growing mixer.
constexpr int kMaxChannelCount = 256;

// Pitch is cached in steps of 1/100 so that a caller animating the pitch does
// not fill the cache with near-identical copies.
int pitchStep(float pitch) { return static_cast<int>(std::lround(pitch * 100.0f)); }

// A copy of a 16-bit chunk played `pitch` times faster, linearly interpolated
// between neighbouring frames. Returns nullptr when there is nothing to copy.
Mix_Chunk* resampled(const Mix_Chunk& source, int channels, float pitch) {
    const auto* in = reinterpret_cast<const Sint16*>(source.abuf);
    const size_t inFrames = source.alen / (sizeof(Sint16) * channels);
    const auto outFrames = static_cast<size_t>(static_cast<double>(inFrames) / pitch);
    if (inFrames < 2 || outFrames == 0) return nullptr;
    const size_t bytes = outFrames * channels * sizeof(Sint16);
    if (bytes > UINT32_MAX) return nullptr;
    auto* out = static_cast<Sint16*>(SDL_malloc(bytes));
    auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
    if (!out || !chunk) {
        SDL_free(out);
        SDL_free(chunk);
        return nullptr;
    }
    for (size_t f = 0; f < outFrames; ++f) {
        const double pos = static_cast<double>(f) * pitch;
        const size_t i = std::min(static_cast<size_t>(pos), inFrames - 2);
        const double t = std::min(pos - static_cast<double>(i), 1.0);
        for (int c = 0; c < channels; ++c) {
            const double a = in[i * channels + c], b = in[(i + 1) * channels + c];
            out[f * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
        }
    }
    // Mix_FreeChunk frees both buffers with SDL_free when `allocated` is set.
    chunk->allocated = 1;
    chunk->abuf = reinterpret_cast<Uint8*>(out);
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

}  // namespace

struct Audio::Impl {
    bool tried = false;
    bool open = false;
    bool subsystemUp = false;
    int channels = 2;
    Uint16 format = AUDIO_S16SYS;

    Mix_Music* music = nullptr;
    std::string musicPath;  // full path of `music`

    // Effects by full path and pitch step (100 = original pitch).
    std::map<std::pair<std::string, int>, Mix_Chunk*> chunks;
    std::vector<unsigned> channelIds;  // the effect id each mixer channel last played
    unsigned nextId = 1;

    bool ensureOpen();
    bool openDevice(const char* driver);
    void close();
    Mix_Chunk* chunk(const std::string& fullPath, float pitch);
    int freeChannel();
};

bool Audio::Impl::openDevice(const char* driver) {
    if (driver) {
        // The subsystem is up with a driver that could not open a device:
        // swap the driver in place so the subsystem's reference count holds.
        SDL_AudioQuit();
        if (SDL_AudioInit(driver) != 0) return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
    int freq = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    Mix_AllocateChannels(kFirstChannelCount);
    channelIds.assign(kFirstChannelCount, 0);
    return true;
}

bool Audio::Impl::ensureOpen() {
    if (tried) return open;
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // No driver at all starts; the dummy one is only tried on demand.
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: %s; trying the dummy driver", SDL_GetError());
        if (SDL_setenv("SDL_AUDIODRIVER", "dummy", 1) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: no driver (%s); sound is off", SDL_GetError());
            return false;
        }
    }
    subsystemUp = true;
    // Ogg support may be built in or missing; loading tells the rest.
    Mix_Init(MIX_INIT_OGG);
    const char* current = SDL_GetCurrentAudioDriver();
    if (openDevice(nullptr)) {
        open = true;
    } else if (!current || std::strcmp(current, "dummy") != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: no device (%s); using the dummy driver", SDL_GetError());
        open = openDevice("dummy");
    }
    if (!open) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: cannot open a device (%s); sound is off", SDL_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
    return open;
}

void Audio::Impl::close() {
    if (open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    musicPath.clear();
    for (auto& [key, c] : chunks) Mix_FreeChunk(c);
    chunks.clear();
    channelIds.clear();
    if (open) Mix_CloseAudio();
    if (subsystemUp) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    open = subsystemUp = tried = false;
}

Mix_Chunk* Audio::Impl::chunk(const std::string& fullPath, float pitch) {
    const int step = pitchStep(pitch);
    auto found = chunks.find({fullPath, step});
    if (found != chunks.end()) return found->second;

    Mix_Chunk* original = nullptr;
    if (auto base = chunks.find({fullPath, 100}); base != chunks.end()) {
        original = base->second;
    } else {
        original = Mix_LoadWAV(fullPath.c_str());
        if (!original) {
            SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: cannot load %s: %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks[{fullPath, 100}] = original;
    }
    if (step == 100) return original;
    // Chunks come in the device's format; only 16-bit samples are resampled,
    // anything else keeps its original pitch.
    if (format != AUDIO_S16SYS || channels <= 0) return original;
    Mix_Chunk* shifted = resampled(*original, channels, static_cast<float>(step) / 100.0f);
    if (!shifted) return original;
    chunks[{fullPath, step}] = shifted;
    return shifted;
}

int Audio::Impl::freeChannel() {
    int count = static_cast<int>(channelIds.size());
    for (int ch = 0; ch < count; ++ch) {
        if (!Mix_Playing(ch)) return ch;
    }
    if (count >= kMaxChannelCount) return -1;
    int grown = std::min(count * 2, kMaxChannelCount);
    grown = Mix_AllocateChannels(grown);
    channelIds.resize(static_cast<size_t>(grown), 0);
    return grown > count ? count : -1;
}

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

Audio::Audio() : impl_(new Impl) {}

void Audio::playMusic(const std::string& file, bool loop) {
    record({Channel::Music, file, loop});
    if (!impl_->ensureOpen()) return;
    Mix_HaltMusic();
    const std::string path = Files::instance().fullPath(file);
    if (path.empty()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: no music file %s", file.c_str());
        return;
    }
    if (impl_->music && impl_->musicPath != path) {
        Mix_FreeMusic(impl_->music);
        impl_->music = nullptr;
        impl_->musicPath.clear();
    }
    if (!impl_->music) {
        impl_->music = Mix_LoadMUS(path.c_str());
        if (!impl_->music) {
            SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: cannot load %s: %s", path.c_str(), Mix_GetError());
            return;
        }
        impl_->musicPath = path;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    if (Mix_PlayMusic(impl_->music, loop ? -1 : 0) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: cannot play %s: %s", path.c_str(), Mix_GetError());
    }
}

void Audio::stopMusic(bool releaseData) {
    if (!impl_->open) return;
    Mix_HaltMusic();
    if (releaseData && impl_->music) {
        Mix_FreeMusic(impl_->music);
        impl_->music = nullptr;
        impl_->musicPath.clear();
    }
}

bool Audio::isMusicPlaying() const { return impl_->open && Mix_PlayingMusic() != 0; }

void Audio::setMusicVolume(float volume) {
    musicVolume_ = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (impl_->open) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

unsigned Audio::playEffect(const std::string& file, float pitch, float pan, float gain) {
    record({Channel::Effect, file, false, gain == gain ? std::clamp(gain, 0.0f, 1.0f) : 1.0f});
    if (!impl_->ensureOpen()) return 0;
    const std::string path = Files::instance().fullPath(file);
    if (path.empty()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: no effect file %s", file.c_str());
        return 0;
    }
    // NaN or non-positive pitches would make the resampler loop forever or
    // divide by zero; a sane range keeps the copy's length bounded too.
    if (!(pitch > 0.0f)) pitch = 1.0f;
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    if (!(pan == pan)) pan = 0.0f;
    if (!(gain == gain)) gain = 1.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);
    gain = std::clamp(gain, 0.0f, 1.0f);

    Mix_Chunk* sound = impl_->chunk(path, pitch);
    if (!sound) return 0;
    const int ch = impl_->freeChannel();
    if (ch < 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: every channel is busy; %s dropped", file.c_str());
        return 0;
    }
    // Settings stay on a channel until changed, so every play sets all of them.
    Mix_Volume(ch, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    // A mono device has no panning; the effect then plays centred.
    Mix_SetPanning(ch, left, right);
    if (Mix_PlayChannel(ch, sound, 0) < 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: cannot play %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    unsigned id = impl_->nextId++;
    if (impl_->nextId == 0) impl_->nextId = 1;
    impl_->channelIds[static_cast<size_t>(ch)] = id;
    return id;
}

void Audio::stopAllEffects() {
    if (impl_->open) Mix_HaltChannel(-1);
}

void Audio::preloadEffect(const std::string& file) {
    if (!impl_->ensureOpen()) return;
    const std::string path = Files::instance().fullPath(file);
    if (path.empty()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_AUDIO, "audio: no effect file %s", file.c_str());
        return;
    }
    impl_->chunk(path, 1.0f);
}

bool Audio::isEffectPlaying(unsigned id) const {
    if (!impl_->open || id == 0) return false;
    const auto& ids = impl_->channelIds;
    for (size_t ch = 0; ch < ids.size(); ++ch) {
        if (ids[ch] == id) return Mix_Playing(static_cast<int>(ch)) != 0;
    }
    return false;
}

bool Audio::isEffectLoaded(const std::string& file) const {
    const std::string path = Files::instance().fullPath(file);
    return !path.empty() && impl_->chunks.count({path, 100}) != 0;
}

bool Audio::hasDevice() const { return impl_->ensureOpen(); }

void Audio::shutdown() { impl_->close(); }

void Audio::record(Played played) {
    if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.end() - (kLogLimit - 1));
    log_.push_back(std::move(played));
}

}  // namespace lv
