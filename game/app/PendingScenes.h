// Temporary: stand-ins for the screens and managers that the launch and the
// logo screen hand over to, until their own code exists (the terms agreement,
// the consent scene and GdprManager, the help screen, the cross-promotion
// scene and MoreManager, the main menu). Each scene stand-in is a plain scene
// named after the screen it stands for that shows that name, so a run can be
// followed by eye and a test can tell where the game went:
//
//   lv::Director::instance().replaceScene(PendingScenes::helpScene());
//   EXPECT_EQ(runningScene->getName(), PendingScenes::kHelpScene);
//
// Each function says what replaces it; the issue that brings that code
// removes the function and this header with the last of them.
#pragma once

#include "engine/Scene.h"

namespace PendingScenes {

constexpr const char* kConsentScene = "GDPRScene";
constexpr const char* kHelpScene = "HelpScene";
constexpr const char* kMoreScene = "MoreScene";
constexpr const char* kMainScene = "MainLayer";

// GDPRScene::createScene()
lv::Scene* consentScene();
// HelpScene::scene()
lv::Scene* helpScene();
// The cross-promotion catalogue scene.
lv::Scene* moreScene();
// MainLayer::createScene()
lv::Scene* mainMenuScene();

}  // namespace PendingScenes
