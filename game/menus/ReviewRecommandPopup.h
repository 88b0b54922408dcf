// The once-in-a-lifetime request for a store review, opened by the result
// layer of a stage game of level 10 the first time:
//
//   ReviewRecommandPopup::openIfDue(this);   // when the result layer opens
//
// which marks the prompt as shown in the player record (saved at once, never
// cleared) before it adds the popup at z 100 with tag 100. Where the game
// cannot be rated (no software centre takes its page) the prompt is marked
// all the same but never shown.
//
// OK opens the store page (request 62) and closes; the close button or the
// back key close it. Every key stops here, ahead of the result layer.
#pragma once

#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"

class ReviewRecommandPopup : public MenuPopup {
public:
    static constexpr int kTag = 100;
    static constexpr int kBtnClose = 200;
    static constexpr int kBtnOk = 201;
    static constexpr int kTagText = 10;
    static constexpr const char* kPackageId = "com.quintar.lumivale";

    static constexpr int kLevel = 10;

    // Opens the prompt over `resultLayer` when the game just played is a
    // stage game of level 10 and the prompt has never been shown; true when
    // it opened.
    static bool openIfDue(lv::Node* resultLayer);
    static ReviewRecommandPopup* create();
    bool init() override;
    void callback_btn(lv::MenuItem* sender);

protected:
    ReviewRecommandPopup() = default;
};
