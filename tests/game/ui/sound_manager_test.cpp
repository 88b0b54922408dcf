#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Audio.h"
#include "engine/Files.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

namespace fs = std::filesystem;

namespace {

using Channel = lv::Audio::Channel;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lv-sound-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PlayerInfo::resetForTests();
        lv::Files::instance().setWritableDir(dir_.string());
        PlayerInfo::getInstance()->load();
        lv::Audio::instance().clearLog();
    }
    void TearDown() override {
        SoundManager::Instance()->stopAllSound();
        PlayerInfo::resetForTests();
        fs::remove_all(dir_);
    }
    static const std::vector<lv::Audio::Played>& log() { return lv::Audio::instance().log(); }
    fs::path dir_;
};

TEST(SoundManagerPaths, EveryTrackAndEffectHasItsFile) {
    const char* tracks[] = {"title", "bgm", "single_stage", "dark_bgm", "dark_stage_bgm"};
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(SoundManager::bgmPath(static_cast<BGM_LIST::data>(t)),
                  std::string("sound/ogg/") + tracks[t] + ".ogg");
    const char* effects[] = {"cursor_move",   "ingame_time_alarm", "stage_star",      "used_item",
                             "hint_item_out", "warning_popup",     "intro_multi",     "win_and_clear",
                             "button",        "hint_check",        "dark_light_item", "dark_fresh_item"};
    for (int e = 0; e < 12; ++e)
        EXPECT_EQ(SoundManager::soundPath(static_cast<SOUND_LIST::data>(e)),
                  std::string("sound/ogg/") + effects[e] + ".ogg");
    for (int bad : {-1, 5, 1000})
        EXPECT_EQ(SoundManager::bgmPath(static_cast<BGM_LIST::data>(bad)), "sound/ogg/.ogg") << bad;
    for (int bad : {-1, 12, 1000})
        EXPECT_EQ(SoundManager::soundPath(static_cast<SOUND_LIST::data>(bad)), "sound/ogg/.ogg") << bad;
}

TEST_F(SoundManagerTest, SoundOnPlaysLoopingMusicAndOneShotEffects) {
    SoundManager* s = SoundManager::Instance();
    s->playBgm(BGM_LIST::BGM);
    s->playBgm(BGM_LIST::BGM);  // a repeated request starts the track again
    s->playSound(SOUND_LIST::BUTTON);
    // Three entries: both music requests and the click. A fatal check, because the lines below
    // index the log.
    ASSERT_EQ(log().size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log()[i].channel, Channel::Music);
        EXPECT_EQ(log()[i].file, "sound/ogg/bgm.ogg");
        EXPECT_TRUE(log()[i].loop);
    }
    EXPECT_EQ(log()[2].channel, Channel::Effect);
    EXPECT_EQ(log()[2].file, "sound/ogg/button.ogg");
    EXPECT_EQ(s->getBgmType(), BGM_LIST::BGM);
}

TEST_F(SoundManagerTest, SoundOffRemembersTheTrackAndPlaysNothing) {
    PlayerInfo::getInstance()->setSound(false);
    SoundManager* s = SoundManager::Instance();
    s->playBgm(BGM_LIST::SINGLE_STAGE);
    s->playSound(SOUND_LIST::WARNING_POPUP);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(s->getBgmType(), BGM_LIST::SINGLE_STAGE);
    EXPECT_FALSE(lv::Audio::instance().isMusicPlaying());

    // Switching on again is the caller's: the click, then its screen's track.
    PlayerInfo::getInstance()->setSound(true);
    s->playSound(SOUND_LIST::BUTTON);
    // The track asked for while sound was off comes back from getBgmType(), so it becomes log
    // entry 1, after the click at 0.
    s->playBgm(s->getBgmType());
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1].file, "sound/ogg/single_stage.ogg");
}

TEST_F(SoundManagerTest, PlayBgmStopsTheMusicEvenWithSoundOff) {
    SoundManager* s = SoundManager::Instance();
    s->playBgm(BGM_LIST::BGM);
    ASSERT_TRUE(lv::Audio::instance().isMusicPlaying());
    PlayerInfo::getInstance()->setSound(false);
    s->playBgm(BGM_LIST::DARK_BGM);
    EXPECT_FALSE(lv::Audio::instance().isMusicPlaying());
    EXPECT_EQ(s->getBgmType(), BGM_LIST::DARK_BGM);
}

TEST_F(SoundManagerTest, MusicAndEffectsHaveTheirOwnStoredLoudness) {
    SoundManager* s = SoundManager::Instance();
    EXPECT_EQ(s->getMusicVolume(), SoundManager::kVolumeSteps);
    EXPECT_EQ(s->getEffectVolume(), SoundManager::kVolumeSteps);
    s->setMusicVolume(3);
    s->setEffectVolume(7);
    s->playBgm(BGM_LIST::BGM);
    s->playSound(SOUND_LIST::BUTTON);
    EXPECT_FLOAT_EQ(lv::Audio::instance().musicVolume(), 0.3f);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_FLOAT_EQ(log()[1].gain, 0.7f);
    s->setMusicVolume(5);  // the track playing follows at once
    EXPECT_FLOAT_EQ(lv::Audio::instance().musicVolume(), 0.5f);

    for (auto [asked, kept] : {std::pair{-4, 0}, std::pair{12, SoundManager::kVolumeSteps}}) {
        s->setEffectVolume(asked);
        EXPECT_EQ(s->getEffectVolume(), kept) << asked;
    }
    s->setEffectVolume(0);  // silent, yet the effect is asked for
    s->playSound(SOUND_LIST::BUTTON);
    EXPECT_FLOAT_EQ(log().back().gain, 0.0f);

    // The next start keeps them.
    PlayerInfo::resetForTests();
    lv::Files::instance().setWritableDir(dir_.string());
    PlayerInfo::getInstance()->load();
    EXPECT_EQ(s->getMusicVolume(), 5);
    EXPECT_EQ(s->getEffectVolume(), 0);
}

TEST_F(SoundManagerTest, StopAllSoundWithNothingPlaying) {
    SoundManager::Instance()->stopAllSound();
    SoundManager::Instance()->stopAllSound();
    EXPECT_FALSE(lv::Audio::instance().isMusicPlaying());
    SoundManager::Instance()->playBgm(BGM_LIST::TITLE);
    SoundManager::Instance()->stopAllSound();
    EXPECT_FALSE(lv::Audio::instance().isMusicPlaying());
    // Stopping silences the track but doesn't forget which one it was.
    EXPECT_EQ(SoundManager::Instance()->getBgmType(), BGM_LIST::TITLE);
}

}  // namespace
