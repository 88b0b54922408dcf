// The audio engine on SDL's dummy driver, which consumes sound at the real
// rate: effects and music start and end as on a speaker, silently. The
// fixture tone.ogg is a 0.25 s mono sine. What must hold at one moment is
// checked with the mixer held (HeldMixer), so no sound can end meanwhile;
// what must come in an order is timed by the mixer's own count of what it
// has played (SoundTimeline), not by the test's clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <map>
#include <mutex>

#include "engine/Audio.h"
#include "engine/Files.h"

namespace fs = std::filesystem;
using lv::Audio;
using Clock = std::chrono::steady_clock;

namespace {

// The tone's length in what the mixer mixes: 0.25 s at 44.1 kHz, two
// channels of 16 bits.
constexpr long long kToneBytes = 44100 / 4 * 2 * 2;
// Bounds of waits for sounds to end; they only end a test that went wrong.
constexpr auto kSoundBound = std::chrono::seconds(30);

// Waits for `done` a bounded time; true when it came.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The condition is tested before the deadline, so it is tried at least once even with a limit
    // of zero. The steady clock keeps the limit unaffected by changes to the system time.
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The mixer's device, the one audio device the process has open.
SDL_AudioDeviceID mixerDevice() {
    for (SDL_AudioDeviceID id = 1; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

// While it lives the mixer cannot mix: nothing starts playing by itself,
// nothing ends. (The device's lock is the one the mixer's callback takes;
// it is recursive, so the engine's calls on this thread still get it.)
class HeldMixer {
public:
    HeldMixer() : device_(mixerDevice()) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~HeldMixer() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    HeldMixer(const HeldMixer&) = delete;
    HeldMixer& operator=(const HeldMixer&) = delete;
    bool held() const { return device_ != 0; }

private:
    SDL_AudioDeviceID device_;
};

// The mixer's own timeline: how many bytes it has mixed, and at which byte
// each channel ended. A channel is found by starting its sound while the
// mixer is held: it is the one that began to play.
class SoundTimeline {
public:
    SoundTimeline() {
        instance_ = this;
        Mix_SetPostMix([](void*, Uint8*, int len) { instance_->mixed_ += len; }, nullptr);
        Mix_ChannelFinished([](int channel) {
            std::lock_guard<std::mutex> lock(instance_->mutex_);
            instance_->ended_.emplace(channel, instance_->mixed_.load());
        });
    }
    ~SoundTimeline() {
        Mix_ChannelFinished(nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        instance_ = nullptr;
    }
    SoundTimeline(const SoundTimeline&) = delete;
    SoundTimeline& operator=(const SoundTimeline&) = delete;

    // Runs `start` with the mixer held and returns the channel it started.
    template <class F>
    int channelOf(F start) {
        HeldMixer held;
        std::vector<bool> before = playing();
        start();
        std::vector<bool> after = playing();
        for (size_t ch = 0; ch < after.size(); ++ch)
            if (after[ch] && (ch >= before.size() || !before[ch])) return int(ch);
        return -1;
    }
    long long mixed() const { return mixed_; }
    // The mixed byte at which the channel ended (-1 while it plays on).
    long long endOf(int channel) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = ended_.find(channel);
        return it == ended_.end() ? -1 : it->second;
    }

private:
    static std::vector<bool> playing() {
        std::vector<bool> out(size_t(Mix_AllocateChannels(-1)));
        for (size_t ch = 0; ch < out.size(); ++ch) out[ch] = Mix_Playing(int(ch)) != 0;
        return out;
    }
    static inline SoundTimeline* instance_ = nullptr;
    std::atomic<long long> mixed_{0};
    std::mutex mutex_;
    std::map<int, long long> ended_;
};

// Audio and Files are single instances shared by the whole process, so each test has to put back
// what it changed.
class AudioTest : public ::testing::Test {
protected:
    // The last argument 0 in setenv keeps a driver already chosen in the environment. The variable
    // must be set before the first audio call, because the device opens on demand.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().addSearchPath(LV_SERVICES_DATA, true);
        Audio::instance().clearLog();
    }
    void TearDown() override {
        // Shutting down also drops the loaded effects, so a later test can count on starting with
        // nothing cached.
        Audio::instance().shutdown();
        lv::Files::instance().setSearchPaths(saved_);
    }
    std::vector<std::string> saved_;
};

TEST_F(AudioTest, LogsEveryRequestWithFileAndChannel) {
    auto& a = Audio::instance();
    a.playMusic("sound/ogg/bgm.ogg");
    a.playEffect("sound/ogg/button.ogg");
    a.playMusic("tone.ogg", false);
    a.preloadEffect("tone.ogg");  // loading is not playing
    a.playEffect("tone.ogg", 1.5f, -0.5f, 0.25f);
    a.stopMusic();

    // Six calls lead to four rows, since the preload and the stop are not play requests. Music
    // loops unless told otherwise; effects are logged as not looping.
    const struct {
        Audio::Channel channel;
        const char* file;
        bool loop;
    } expected[] = {
        {Audio::Channel::Music, "sound/ogg/bgm.ogg", true},
        {Audio::Channel::Effect, "sound/ogg/button.ogg", false},
        {Audio::Channel::Music, "tone.ogg", false},
        {Audio::Channel::Effect, "tone.ogg", false},
    };
    // An assertion and not an expectation, because the loop below indexes the log by the expected
    // count.
    ASSERT_EQ(a.log().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.log()[i].channel, expected[i].channel);
        EXPECT_EQ(a.log()[i].file, expected[i].file);
        EXPECT_EQ(a.log()[i].loop, expected[i].loop);
    }
    a.clearLog();
    EXPECT_TRUE(a.log().empty());
}

TEST_F(AudioTest, MusicLoopsUntilStoppedAndOnceEndsByItself) {
    auto& a = Audio::instance();
    ASSERT_TRUE(a.hasDevice());

    {
        HeldMixer held;
        a.playMusic("tone.ogg", false);
        EXPECT_TRUE(a.isMusicPlaying());
    }
    EXPECT_TRUE(waitFor([&] { return !a.isMusicPlaying(); }, kSoundBound));

    // Still playing once three times its length has been mixed.
    SoundTimeline timeline;
    a.playMusic("tone.ogg", true);
    const long long start = timeline.mixed();
    ASSERT_TRUE(waitFor([&] { return timeline.mixed() - start >= 3 * kToneBytes; }, kSoundBound));
    EXPECT_TRUE(a.isMusicPlaying());
    a.stopMusic();
    EXPECT_FALSE(a.isMusicPlaying());

    // Kept data plays again; released data is loaded again.
    a.playMusic("tone.ogg", true);
    EXPECT_TRUE(a.isMusicPlaying());
    a.stopMusic(true);
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic(fs::path(LV_SERVICES_DATA "/tone.ogg").string(), true);
    EXPECT_TRUE(a.isMusicPlaying());

    // A missing track stops the old one and plays nothing.
    a.playMusic("sound/ogg/.ogg", true);
    EXPECT_FALSE(a.isMusicPlaying());
}

TEST_F(AudioTest, EffectsOverlapWithoutTouchingTheMusic) {
    auto& a = Audio::instance();
    a.playMusic("tone.ogg", true);
    HeldMixer held;
    ASSERT_TRUE(held.held());
    // More than the mixer's first set of channels: each still gets one.
    std::vector<unsigned> ids;
    ids.reserve(40);
    for (int i = 0; i < 40; ++i) ids.push_back(a.playEffect("tone.ogg", 1.0f, i % 2 ? -1.0f : 1.0f));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(ids[i], 0u);
        EXPECT_TRUE(a.isEffectPlaying(ids[i]));
        if (i > 0) {
            EXPECT_NE(ids[i], ids[i - 1]);
        }
    }
    EXPECT_TRUE(a.isMusicPlaying());

    a.stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(a.isEffectPlaying(id));
    EXPECT_TRUE(a.isMusicPlaying());
}

TEST_F(AudioTest, AFinishedEffectReportsSoByItself) {
    auto& a = Audio::instance();
    unsigned once = a.playEffect("tone.ogg");
    EXPECT_TRUE(waitFor([&] { return !a.isEffectPlaying(once); }, kSoundBound));
}

TEST_F(AudioTest, PitchChangesTheLength) {
    auto& a = Audio::instance();
    ASSERT_TRUE(a.hasDevice());
    SoundTimeline timeline;
    unsigned normal = 0, slow = 0, fast = 0;
    const int normalChannel = timeline.channelOf([&] { normal = a.playEffect("tone.ogg", 1.0f); });
    const int slowChannel = timeline.channelOf([&] { slow = a.playEffect("tone.ogg", 0.25f); });  // four times as long
    const int fastChannel = timeline.channelOf([&] { fast = a.playEffect("tone.ogg", 4.0f); });   // a quarter as long
    ASSERT_NE(normal, 0u);
    ASSERT_NE(slow, 0u);
    ASSERT_NE(fast, 0u);
    ASSERT_GE(normalChannel, 0);
    ASSERT_GE(slowChannel, 0);
    ASSERT_GE(fastChannel, 0);
    ASSERT_TRUE(waitFor([&] { return !a.isEffectPlaying(fast); }, kSoundBound));
    ASSERT_TRUE(waitFor([&] { return !a.isEffectPlaying(normal); }, kSoundBound));
    ASSERT_TRUE(waitFor([&] { return !a.isEffectPlaying(slow); }, kSoundBound));
    // Ended in the mixer's time: the fast one while the others still
    // played, the normal one while the slow one still played.
    EXPECT_LT(timeline.endOf(fastChannel), timeline.endOf(normalChannel));
    EXPECT_LT(timeline.endOf(normalChannel), timeline.endOf(slowChannel));
}

TEST_F(AudioTest, PreloadCachesByFullPath) {
    auto& a = Audio::instance();
    const std::string full = LV_SERVICES_DATA "/tone.ogg";
    EXPECT_FALSE(a.isEffectLoaded("tone.ogg"));
    a.preloadEffect("tone.ogg");
    EXPECT_TRUE(a.isEffectLoaded("tone.ogg"));
    EXPECT_TRUE(a.isEffectLoaded(full));  // the same file by another name
    EXPECT_NE(a.playEffect(full), 0u);

    // A file that cannot be loaded leaves no entry behind, so "loaded" always means that there is
    // sound to play.
    a.preloadEffect("sound/ogg/absent.ogg");
    EXPECT_FALSE(a.isEffectLoaded("sound/ogg/absent.ogg"));
    a.shutdown();
    EXPECT_FALSE(a.isEffectLoaded("tone.ogg"));
}

TEST_F(AudioTest, BadFilesAndOddValuesAreHarmless) {
    auto& a = Audio::instance();
    const fs::path dir = fs::temp_directory_path() / ("lv-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "broken.ogg") << "OggS but not really a stream";
    const std::string broken = (dir / "broken.ogg").string();

    EXPECT_EQ(a.playEffect(broken), 0u);
    EXPECT_EQ(a.playEffect("sound/ogg/.ogg"), 0u);
    a.preloadEffect(broken);
    EXPECT_FALSE(a.isEffectLoaded(broken));
    a.playMusic(broken, true);
    EXPECT_FALSE(a.isMusicPlaying());
    EXPECT_EQ(a.log().size(), 3u);  // asked for, so logged, though silent
    fs::remove_all(dir);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float pitch, pan, gain;
    } odd[] = {{0.0f, 0.0f, 1.0f}, {-2.0f, 0.0f, 1.0f},   {nan, nan, nan},
               {inf, -inf, inf},   {100.0f, 5.0f, -1.0f}, {1e-6f, -5.0f, 10.0f}};
    HeldMixer held;
    for (const auto& v : odd) {
        SCOPED_TRACE(testing::Message() << v.pitch << " " << v.pan << " " << v.gain);
        unsigned id = a.playEffect("tone.ogg", v.pitch, v.pan, v.gain);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(a.isEffectPlaying(id));
    }
    EXPECT_FALSE(a.isEffectPlaying(0));
    EXPECT_FALSE(a.isEffectPlaying(123456));
}

TEST_F(AudioTest, StopsWithNothingPlayingAndReopensAfterShutdown) {
    auto& a = Audio::instance();
    a.stopMusic();
    a.stopMusic(true);
    a.stopAllEffects();
    EXPECT_FALSE(a.isMusicPlaying());
    a.shutdown();
    // The second call finds everything closed already and must do nothing. The device query after
    // it opens the audio again.
    a.shutdown();
    EXPECT_TRUE(a.hasDevice());
    EXPECT_NE(a.playEffect("tone.ogg"), 0u);
}

TEST_F(AudioTest, FallsBackToTheDummyDriverWhenTheSystemHasNone) {
    auto& a = Audio::instance();
    // An open device would keep its driver, so it has to be closed before the variable can take
    // effect.
    a.shutdown();
    // Copied into a string because a later setenv may invalidate the pointer from getenv. SetUp
    // makes sure that the variable exists.
    const std::string before = std::getenv("SDL_AUDIODRIVER");
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_TRUE(a.hasDevice());
    EXPECT_NE(a.playEffect("tone.ogg"), 0u);
    // Closes the fallback device before the old name is restored, so the next test opens with the
    // restored driver.
    a.shutdown();
    ::setenv("SDL_AUDIODRIVER", before.c_str(), 1);
}

}  // namespace

// A long game asks for a footstep every cell: the record keeps the latest
// requests only, in order, instead of growing with the game.
TEST_F(AudioTest, TheRecordKeepsOnlyTheLatestRequests) {
    auto& a = Audio::instance();
    a.clearLog();
    // Several times the limit plus a few, so old entries are dropped many times over and the last
    // request does not fall on a multiple of the limit.
    const size_t asked = Audio::kLogLimit * 3 + 7;
    for (size_t i = 0; i < asked; ++i) a.playEffect("missing-" + std::to_string(i) + ".ogg");
    ASSERT_EQ(a.log().size(), Audio::kLogLimit);
    // With `asked` requests numbered from 0, the oldest one kept is asked - limit, which here is 2
    // x limit + 7.
    EXPECT_EQ(a.log().front().file, "missing-" + std::to_string(asked - Audio::kLogLimit) + ".ogg");
    EXPECT_EQ(a.log().back().file, "missing-" + std::to_string(asked - 1) + ".ogg");
    a.clearLog();
}
