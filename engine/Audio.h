// The audio engine: one looping music channel and any number of one-shot
// effects, on SDL_mixer. Without an audio device (SDL's dummy driver, or no
// device at all) every call still works and is still recorded.
//
//   auto& a = lv::Audio::instance();
//   a.playMusic("sound/ogg/bgm.ogg", true);
//   a.playEffect("sound/ogg/button.ogg");         // pitch 1, pan 0, gain 1
//
// Names are resolved through lv::Files search paths. The engine keeps a log of
// what it was asked to play so that tests can assert file and channel.
//
// The device is opened on first use. When the system's audio driver cannot
// open a device, SDL's dummy driver is used, which consumes sound at the real
// rate without output, so effects and music start and end as they would on a
// speaker. If even that fails every call is a silent no-op, still logged.
// A pitch other than 1 is played by resampling the effect once (linear
// interpolation, cached per file and pitch step of 0.01): it changes speed
// and length together, like a tape played faster. Pitch is kept within
// 0.25 to 4, pan within -1 (left) to 1 (right), gain within 0 to 1.
#pragma once

#include <string>
#include <vector>

namespace lv {

class Audio {
public:
    enum class Channel { Music, Effect };
    struct Played {
        Channel channel;
        std::string file;  // the name as given
        bool loop = false;
        float gain = 1.0f;  // an effect's, as played (within 0 to 1)
    };

    static Audio& instance();

    void playMusic(const std::string& file, bool loop = true);
    void stopMusic(bool releaseData = false);
    bool isMusicPlaying() const;
    // The music channel's loudness, 0 (silent) to 1 (full, the default);
    // kept across tracks and for a device opened later.
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }

    // Returns an id for the effect (0 when it could not be played).
    unsigned playEffect(const std::string& file, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    void stopAllEffects();
    void preloadEffect(const std::string& file);

    // True while the effect with this id is still sounding.
    bool isEffectPlaying(unsigned id) const;
    // True when the file's sound is in the effect cache (after a preload or a play).
    bool isEffectLoaded(const std::string& file) const;
    // True when a device (a real one or the dummy driver) is open.
    bool hasDevice() const;

    // What the game asked to play, oldest first: the latest kLogLimit
    // requests, so that a long game does not keep one record per footstep.
    static constexpr size_t kLogLimit = 256;
    const std::vector<Played>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // Closes the device and frees every loaded sound.
    void shutdown();

private:
    Audio();
    void record(Played played);
    std::vector<Played> log_;
    float musicVolume_ = 1.0f;
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace lv
