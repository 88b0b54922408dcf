// The yes-or-no question of the whole game: leave the game, retry, quit the
// application or accept an invitation. The caller adds it over its screen
// and sets its kind right away; the kind decides the text and what yes does.
//
//   auto* ask = ChoicePopup::create();
//   ask->setPopupType(ChoicePopupType::QUIT_GAME);
//   pauseLayer->addChild(ask, 10, 0);
//
// The popup is modal (a dimmed backdrop swallows touches), hears keys ahead
// of the screens below it, and acts on one answer only: once yes has sent the
// game elsewhere, further buttons and keys do nothing. The back key closes
// it without an answer; the arrows move the keyboard focus between the
// buttons and Enter or Space presses the focused one (yes until the focus has
// moved); on the quit-application question Q ends the application.
//
// An invitation over a finished race is the rival asking for a rematch, and
// its text says so; the player who hosted the race is told who joined it
// instead of being invited. Yes to a race shows "Waiting for the other
// player…" until it starts (RaceWaitNote); no, or the back key, leaves the
// race (10), so the other player hears that this one has gone. Creating the popup tells the platform layer (69, 71);
// its destruction does too (72).
#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"

namespace ChoicePopupType {
enum Type : int {
    NONE = 0,
    QUIT_GAME = 1,
    RETRY = 2,
    QUIT_APPLICATION = 3,
    INVITED_FRIEND = 6,
};
}  // namespace ChoicePopupType

class ChoicePopup : public MenuPopup {
public:
    // Tag of the more-games button of the quit-application question.
    static constexpr int kTagMoreGames = 10;
    // The quit question's three buttons, inside its panel.
    static constexpr float kThreeButtonStep = 144;
    static constexpr float kThreeButtonScale = 0.9f;
    static constexpr float kLeaveDelay = 0.5f;
    // The key of the timer that the quit answer leaves on the running scene.
    static constexpr const char* kGotoMainKey = "ChoicePopup::gotoMain";

    static ChoicePopup* create();
    bool init() override;
    ~ChoicePopup() override;

    void setPopupType(ChoicePopupType::Type kind);
    void onEnter() override;
    ChoicePopupType::Type getPopupType() const { return kind_; }

    // The action of every button, by the button's tag.
    void callback_btn(lv::MenuItem* sender);
    // Replaces the running scene with the main menu.
    static void gotoMain(float dt);

    lv::MenuItem* getYesButton() const { return yes_; }
    lv::MenuItem* getNoButton() const { return no_; }
    lv::MenuItem* getMoreButton() const { return more_; }
    lv::Label* getTextLabel() const { return label_; }
    // The button that Enter or Space presses: the one with the keyboard
    // focus, else yes.
    lv::MenuItem* getFocusedButton() const;
    // True once an answer has sent the game elsewhere (or closed it).
    bool isLeaving() const { return isAnswered(); }

protected:
    ChoicePopup() = default;

private:
    // Whether the game under the question is a race: the play scene's own
    // facts, as the session's network flag is already on while a race that
    // was accepted during a stage game is awaited. Outside a play scene the
    // session's flag decides.
    bool isRace() const;

    void answer(int tag);
    void onBack() override;
    void onOtherKey(lv::KeyCode key) override;

    ChoicePopupType::Type kind_ = ChoicePopupType::NONE;
    lv::Label* label_ = nullptr;
    lv::MenuItem* yes_ = nullptr;
    lv::MenuItem* no_ = nullptr;
    lv::MenuItem* more_ = nullptr;
    lv::Menu* menu_ = nullptr;
};
