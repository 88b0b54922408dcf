// The one place that plays music and sound effects. Callers name a track or
// an effect; SoundManager finds its file ("sound/ogg/<name>.ogg"), honours
// the player's sound setting and drives the engine's audio.
//
//   SoundManager::Instance()->playBgm(BGM_LIST::BGM);
//   SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
//
// With sound off playBgm only remembers the track (getBgmType) and
// playSound does nothing; switching sound on again is the caller's
// business: it plays the click and calls playBgm with its screen's track.
// The music and the effects each have a loudness of their own, in steps of
// 0 to 10 kept in the settings store ("musicVolume", "effectVolume", 10
// until changed).
#pragma once

#include <string>

namespace BGM_LIST {
enum data : int {
    TITLE = 0,
    BGM = 1,
    SINGLE_STAGE = 2,
    DARK_BGM = 3,
    DARK_STAGE_BGM = 4,
};
}  // namespace BGM_LIST

namespace SOUND_LIST {
enum data : int {
    CURSOR_MOVE = 0,
    INGAME_TIME_ALARM = 1,
    STAGE_STAR = 2,
    USED_ITEM = 3,
    HINT_ITEM_OUT = 4,
    WARNING_POPUP = 5,
    INTRO_MULTI = 6,
    WIN_AND_CLEAR = 7,
    BUTTON = 8,
    HINT_CHECK = 9,
    DARK_LIGHT_ITEM = 10,
    DARK_FRESH_ITEM = 11,
};
}  // namespace SOUND_LIST

class SoundManager {
public:
    static SoundManager* Instance();

    // Stops the music, remembers the track and, with sound on, starts it
    // from its beginning, looping (a repeated request restarts it).
    void playBgm(BGM_LIST::data track);
    // With sound on, plays the effect once (pitch 1, pan 0, gain 1).
    void playSound(SOUND_LIST::data effect);
    // Stops the music (its data stays loaded) and every playing effect.
    void stopAllSound();
    BGM_LIST::data getBgmType() const { return bgm_; }

    static constexpr int kVolumeSteps = 10;
    int getMusicVolume() const;
    int getEffectVolume() const;
    // Stored at once (clamped to 0 .. kVolumeSteps); the music's applies to
    // the track playing.
    void setMusicVolume(int step);
    void setEffectVolume(int step);

    // The file of a track or an effect; a value outside the lists gives
    // "sound/ogg/.ogg", which does not exist.
    static std::string bgmPath(BGM_LIST::data track);
    static std::string soundPath(SOUND_LIST::data effect);

private:
    SoundManager() = default;
    BGM_LIST::data bgm_ = BGM_LIST::TITLE;
};
