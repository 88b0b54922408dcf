// The overlay's achievements page (request 4): the player's name over a
// list of the 28 achievements, each with its medal, its name and either the
// day it was unlocked or how far the player has come ("12/30 stars" and a
// bar). Locked ones show the grey medal with a padlock.
//
//   overlay.open(std::make_unique<PlatformOverlayAchievementsPage>(
//       [&] { return platform.profileName(); },
//       [&] { return entriesFromTheStore(); }));
//
// The source is asked again every frame; the page is built again only when
// what it shows changed (an unlock confirmed by the games service).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/platform/PlatformOverlayPage.h"
#include "game/progress/Achievements.h"

class PlatformOverlayAchievementsPage : public PlatformOverlayPage {
public:
    struct Entry {
        int code = 0;
        bool unlocked = false;
        std::string unlockedAt;  // UTC, "2026-12-23T09:30:00Z"
        int progress = 0;        // the achievement's quantity now
        bool operator==(const Entry&) const = default;
    };

    PlatformOverlayAchievementsPage(std::function<std::string()> player, std::function<std::vector<Entry>()> entries);

    const char* name() const override { return "achievements"; }
    void build(Build& b) override;
    bool refresh() override;
    std::string firstFocus() const override;

    // The achievement's name in the player's language.
    static std::string title(const Achievement& a);
    // "12/30 stars": the progress line of a locked achievement.
    static std::string progressLine(const Achievement& a, int progress);
    // The medal picture of its family, grey while locked.
    static std::string picture(const Achievement& a, bool unlocked);

private:
    std::function<std::string()> playerSource_;
    std::function<std::vector<Entry>()> entriesSource_;
    std::string player_;
    std::vector<Entry> entries_;
};
