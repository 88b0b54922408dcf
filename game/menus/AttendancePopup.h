// The daily reward: the first time the main menu comes up on a new day the
// player gets one search item (granted and saved by the menu before this
// popup opens), and this full-screen popup shows the gift until it is
// taken with the "get" button or the back key. A note under the gift says
// what it held and how many hint items the player now has.
//
//   const int today = AttendancePopup::today();
//   if (today > player->getLastAttendanceDay()) {
//       player->attendance(today);
//       addChild(AttendancePopup::create(), 100, MainLayer::kPopupAttendance);
//   }
//
// The day number counts days since 1 January 1900 of the local calendar,
// leap days included, so it grows by exactly one every day, across the end
// of a leap year too. It is never smaller than years x 365 + day of the year,
// the way the number has always been kept, so stored numbers stay
// comparable.
#pragma once

#include <ctime>

#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"

class AttendancePopup : public MenuPopup {
public:
    static constexpr int kBtnGet = 0;
    static constexpr int kTagShine = 10;
    // The note of what the gift held.
    static constexpr int kTagGiftNote = 11;

    // The day number of a local calendar date (tm_year, tm_yday).
    static int dayNumber(const std::tm& local);
    // Today's, from the wall clock in local time (or the time a test set).
    static int today();
    // For tests: the clock's time from now on; 0 goes back to the wall clock.
    static void setNowForTests(std::time_t now);

    static AttendancePopup* create();
    bool init() override;
    void callback_menuBtn(lv::MenuItem* sender);

protected:
    AttendancePopup() = default;

private:
    lv::Node* giftNote();
};
