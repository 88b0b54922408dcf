// Temporary: stand-ins for the screens, popups and managers that the launch,
// the logo screen and the main menu hand over to, until their own code
// exists. Each function says what replaces it; the issue that brings that
// code removes the function, and this header with the last of them.
//
// Each scene stand-in is a plain scene named after the screen it stands
// for that shows that name, so a run can be followed by eye and a test can
// tell where the game went:
//
//   lv::Director::instance().replaceScene(PendingScenes::stageScene());
//   EXPECT_EQ(runningScene->getName(), PendingScenes::kStageScene);
#pragma once

#include "engine/Node.h"
#include "engine/Scene.h"

namespace PendingScenes {

constexpr const char* kAgreeScene = "AgreeScene";
constexpr const char* kConsentScene = "GDPRScene";
constexpr const char* kMoreScene = "MoreScene";
constexpr const char* kStageScene = "StageScene_myscroll";
constexpr const char* kDarkStageScene = "StageScene_dark";
constexpr const char* kGameScene = "GameScene";

// AgreeScene::createScene()
lv::Scene* agreeScene();
// GDPRScene::createScene()
lv::Scene* consentScene();
// The cross-promotion catalogue scene.
lv::Scene* moreScene();
// StageScene_myscroll::createScene(), the stage selection.
lv::Scene* stageScene();
// The dark-mode stage selection's scene.
lv::Scene* darkStageScene();
// GameScene::createScene(), the play scene.
lv::Scene* gameScene();

// ChoicePopup::create() + setPopupType(kind), for the kinds the main menu
// opens: the quit confirmation (yes ends the game) and the invitation (yes
// accepts it, request 77). No, or the back key, closes.
constexpr int kChoiceQuit = 3;
constexpr int kChoiceInvitation = 6;
lv::Node* choicePopup(int kind);
// AlertPopup::create() + setPopupType(4): dark mode is locked; OK or the
// back key closes.
constexpr int kAlertDarkLocked = 4;
lv::Node* alertPopup(int kind);

// GdprManager::getInstance()->checkGdprOn(): whether consent is pending; sets
// what showConsent() answers. The stand-in asks for consent only when a test
// said so with setConsentPending().
bool checkGdprOn();
// GdprManager's showConsent flag.
bool showConsent();
// GdprManager's gdprApplies: whether the settings offer the consent popup;
// false unless a test says so.
bool gdprApplies();
// GDPRPopup::create(); none until it exists.
lv::Node* consentPopup();
// MoreManager::getInstance()->isMoreViewOk(): the catalogue is never ready
// until it exists, unless a test says so.
bool isMoreViewOk();

// Test seams of the two managers' stand-ins.
void setConsentPending(bool pending);
void setGdprApplies(bool applies);
void setMoreViewOk(bool ok);

}  // namespace PendingScenes
