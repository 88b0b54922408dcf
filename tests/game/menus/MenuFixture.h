// A launched game with the main menu on screen, today's reward already
// collected (so no daily popup covers it unless a test wants one), and
// helpers to reach the menu's popups.
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "game/menus/AttendancePopup.h"
#include "game/menus/MainLayer.h"
#include "game/progress/PlayerInfo.h"
#include "tests/harness/Harness.h"

class MenuTest : public ::testing::Test {
protected:
    static HarnessOptions logic() {
        HarnessOptions o;
        o.draw = false;
        return o;
    }
    void TearDown() override { AttendancePopup::setNowForTests(0); }

    // The main menu as a fresh scene.
    MainLayer* openMenu(bool collectToday = true) {
        if (collectToday) PlayerInfo::getInstance()->attendance(AttendancePopup::today());
        lv::Director::instance().replaceScene(MainLayer::createScene());
        h.step();
        MainLayer* menu = h.find<MainLayer>();
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    Harness h{logic()};
};
