// Temporary: stand-ins for the consent screens and the cross-promotion
// scene, until their own code exists. Each scene stand-in is a plain scene
// named after the screen it stands for that shows that name, so a run can be
// followed by eye and a test can tell where the game went:
//
//   lv::Director::instance().replaceScene(PendingScenes::moreScene());
//   EXPECT_EQ(runningScene->getName(), PendingScenes::kMoreScene);
//
// Each function says what replaces it; the issue that brings that code
// removes the function and this header with the last of them.
#pragma once

#include "engine/Node.h"
#include "engine/Scene.h"

namespace PendingScenes {

constexpr const char* kConsentScene = "GDPRScene";
constexpr const char* kConsentPopup = "GDPRPopup";
constexpr const char* kMoreScene = "MoreScene";

// GDPRScene::createScene()
lv::Scene* consentScene();
// GDPRPopup::create(), opened from the settings: a dimmed layer with the
// popup's name; a tap or the back key closes it.
lv::Node* consentPopup();
// The cross-promotion catalogue scene.
lv::Scene* moreScene();

}  // namespace PendingScenes
