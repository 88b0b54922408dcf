// RaceInvitation: the question a player gets when another one invites them
// to a race (incoming 76), on whatever screen is up. Yes makes the coming
// game a network race on a new random maze, says whether this player would
// race in the dark (118 or 119) and accepts (77); the platform layer then
// starts the match. No, or the back key, closes it.
//
//   RaceInvitation::showIfInvited(this);   // a screen's update, z 200
//
// Temporary: stands in for the choice popup of type 6 ("INVITED_FRIEND",
// game/menus/ChoicePopup) until it lands; showIfInvited stays the play
// scene's check, and the main menu makes its own.
#pragma once

#include "game/ui/SBPopup.h"

class RaceInvitation : public SBPopup {
public:
    static constexpr int kTag = 76;
    static constexpr int kTagYes = 2;
    static constexpr int kTagNo = 3;

    // Adds the question to `parent` at z 200 when an invitation came in
    // since the last check, and clears the flag; true when it did. One on
    // screen at a time.
    static bool showIfInvited(lv::Node* parent);
    // The same on the running scene, for screens that make no check of
    // their own yet (Temporary: until the main menu's).
    static void checkRunningScene();

    static RaceInvitation* create();
    bool init() override;
    void callback_btn(Button* button, TAG_BTN tag) override;

    // What accepting does (without the popup): the session, then 118 or
    // 119, then 77.
    static void accept();

private:
    RaceInvitation() = default;
};
