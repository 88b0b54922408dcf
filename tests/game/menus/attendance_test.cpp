// The daily reward: the day number and when the main menu hands it out.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "game/ui/GameText.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

std::tm date(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);  // fills tm_yday
    return t;
}

std::time_t noonOf(int year, int month, int day) {
    std::tm t = date(year, month, day);
    return std::mktime(&t);
}

int oldNumber(const std::tm& t) { return t.tm_year * 365 + t.tm_yday; }

TEST(AttendanceDay, GrowsByOneEveryDayAcrossTheEndOfEveryYear) {
    for (int year = 1970; year <= 2100; ++year) {
        SCOPED_TRACE(year);
        const std::tm last = date(year, 12, 31);
        const std::tm first = date(year + 1, 1, 1);
        EXPECT_EQ(AttendancePopup::dayNumber(first), AttendancePopup::dayNumber(last) + 1);
        EXPECT_EQ(AttendancePopup::dayNumber(date(year, 3, 1)),
                  AttendancePopup::dayNumber(date(year, 2, 28)) + (date(year, 2, 29).tm_mon == 1 ? 2 : 1));
        // Never below the number as it has always been kept.
        EXPECT_GE(AttendancePopup::dayNumber(last), oldNumber(last));
        EXPECT_GE(AttendancePopup::dayNumber(first), oldNumber(first));
    }
    EXPECT_EQ(AttendancePopup::dayNumber(date(1900, 1, 1)), 0);
    EXPECT_EQ(AttendancePopup::dayNumber(date(1900, 12, 31)), 364);  // 1900 was no leap year
}

using DailyReward = MenuTest;

TEST_F(DailyReward, OnePopupAndOneItemADay) {
    PlayerInfo* player = PlayerInfo::getInstance();
    struct Visit {
        std::time_t when;
        bool reward;
    };
    const Visit visits[] = {
        {noonOf(2024, 12, 31), true},                                      // the last day of a leap year
        {noonOf(2024, 12, 31) + 3600, false}, {noonOf(2025, 1, 1), true},  // the next day, though a leap year ended
        {noonOf(2024, 11, 30), false},                                     // the clock set back
        {noonOf(2025, 1, 1), false},          {noonOf(2025, 1, 2), true},
    };
    for (const Visit& v : visits) {
        AttendancePopup::setNowForTests(v.when);
        const int items = player->getSearchItem();
        MainLayer* menu = openMenu(false);
        SCOPED_TRACE(std::ctime(&v.when));
        EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupAttendance) != nullptr, v.reward);
        EXPECT_EQ(player->getSearchItem(), items + (v.reward ? 1 : 0));
    }
}

TEST_F(DailyReward, TheGiftSaysWhatItHeld) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->attendance(-1);
    MainLayer* menu = openMenu(false);
    lv::Node* popup = menu->getChildByTag(MainLayer::kPopupAttendance);
    ASSERT_NE(popup, nullptr);
    lv::Node* note = popup->getChildByTag(AttendancePopup::kTagGiftNote);
    ASSERT_NE(note, nullptr);
    const std::string text = GameText::format("GIFT_RECEIVED", {{"n", std::to_string(player->getSearchItem())}});
    EXPECT_NE(h.findText(text), nullptr) << text;
    EXPECT_NE(h.findPicture("ingame/ui_lens.png"), nullptr);
}

TEST_F(DailyReward, TheGiftIsKeptHoweverThePopupCloses) {
    PlayerInfo* player = PlayerInfo::getInstance();
    // The "get" button by tap, and by Enter at once: it is the only button.
    for (const std::string way : {"back", "get", "enter"}) {
        SCOPED_TRACE(way);
        player->attendance(-1);  // as if never collected (and one more item)
        const int items = player->getSearchItem();
        MainLayer* menu = openMenu(false);
        ASSERT_NE(menu->getChildByTag(MainLayer::kPopupAttendance), nullptr);
        if (way == "back")
            h.back();
        else if (way == "get")
            h.tap({240, 120});
        else
            h.key(SDLK_RETURN);
        EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupAttendance), nullptr);
        EXPECT_EQ(player->getSearchItem(), items + 1);
        // The key or tap that took the gift reached nothing below it.
        EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
        EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
        // Saved: a new start sees the day as taken.
        player->load();
        EXPECT_EQ(player->getLastAttendanceDay(), AttendancePopup::today());
    }
}

}  // namespace
