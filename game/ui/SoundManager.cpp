#include "game/ui/SoundManager.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/Settings.h"
#include "game/progress/PlayerInfo.h"

namespace {

constexpr const char* kFolder = "ogg";
constexpr const char* kMusicVolumeKey = "musicVolume";
constexpr const char* kEffectVolumeKey = "effectVolume";
constexpr const char* kSuffix = ".ogg";

// Indexed by BGM_LIST::data, so the order must follow the enum: DARK_BGM is 3 and the entry at 3
// is "dark_bgm".
constexpr const char* kBgmNames[] = {"title", "bgm", "single_stage", "dark_bgm", "dark_stage_bgm"};

constexpr const char* kSoundNames[] = {
    "cursor_move", "ingame_time_alarm", "stage_star", "used_item",  "hint_item_out",   "warning_popup",
    "intro_multi", "win_and_clear",     "button",     "hint_check", "dark_light_item", "dark_fresh_item",
};

template <size_t N>
std::string pathOf(const char* const (&names)[N], int value) {
    // N is taken from the table itself, so with five tracks 4 is the last valid value and 5 or -1
    // gets the empty name.
    const char* base = value >= 0 && value < static_cast<int>(N) ? names[value] : "";
    return std::string("sound/") + kFolder + "/" + base + kSuffix;
}

}  // namespace

SoundManager* SoundManager::Instance() {
    static SoundManager* instance = new SoundManager();
    return instance;
}

std::string SoundManager::bgmPath(BGM_LIST::data track) { return pathOf(kBgmNames, track); }

std::string SoundManager::soundPath(SOUND_LIST::data effect) { return pathOf(kSoundNames, effect); }

int SoundManager::getMusicVolume() const {
    return std::clamp(lv::Settings::instance().getInt(kMusicVolumeKey, kVolumeSteps), 0, kVolumeSteps);
}

int SoundManager::getEffectVolume() const {
    return std::clamp(lv::Settings::instance().getInt(kEffectVolumeKey, kVolumeSteps), 0, kVolumeSteps);
}

void SoundManager::setMusicVolume(int step) {
    auto& settings = lv::Settings::instance();
    settings.setInt(kMusicVolumeKey, std::clamp(step, 0, kVolumeSteps));
    settings.flush();
    lv::Audio::instance().setMusicVolume(static_cast<float>(getMusicVolume()) / kVolumeSteps);
}

void SoundManager::setEffectVolume(int step) {
    auto& settings = lv::Settings::instance();
    settings.setInt(kEffectVolumeKey, std::clamp(step, 0, kVolumeSteps));
    settings.flush();
}

void SoundManager::playBgm(BGM_LIST::data track) {
    lv::Audio& audio = lv::Audio::instance();
    audio.stopMusic();
    bgm_ = track;
    audio.setMusicVolume(static_cast<float>(getMusicVolume()) / kVolumeSteps);
    if (PlayerInfo::getInstance()->isSound()) audio.playMusic(bgmPath(track), true);
}

void SoundManager::playSound(SOUND_LIST::data effect) {
    if (!PlayerInfo::getInstance()->isSound()) return;
    lv::Audio::instance().playEffect(soundPath(effect), 1.0f, 0.0f,
                                     static_cast<float>(getEffectVolume()) / kVolumeSteps);
}

void SoundManager::stopAllSound() {
    lv::Audio& audio = lv::Audio::instance();
    audio.stopMusic(false);
    audio.stopAllEffects();
}
