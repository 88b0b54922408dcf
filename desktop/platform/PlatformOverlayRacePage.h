// The overlay's race page: host a race, join one found on the local network
// (and, with a games service, quick match or race a friend by code), in the
// game's buttons over its panel. R opens it on any screen, as does the side
// panel's race button; its source (DesktopRace) says what it offers.
//
//   overlay.open(std::make_unique<PlatformOverlayRacePage>(
//       [&] { return contentFromTheService(); },
//       [&](size_t choice) { ... host, join or leave ... },
//       [&](bool open) { open ? finder.start(...) : finder.stop(); }));
//
// The page shows a status, an invitation code when there is one, and a
// button per choice; it asks the source again every frame and is built
// again only when a text changed. openChanged(true) is called when the page
// is made and openChanged(false) when it goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/platform/PlatformOverlayPage.h"

class PlatformOverlayRacePage : public PlatformOverlayPage {
public:
    struct Choice {
        std::string text;
        std::string scheme = "wood";  // a button body: "green" for the main action
        bool operator==(const Choice&) const = default;
    };
    struct Content {
        std::string status;
        std::string code;  // a code to show in large letters, "" for none
        std::vector<Choice> choices;
        bool operator==(const Content&) const = default;
    };

    PlatformOverlayRacePage(std::function<Content()> content, std::function<void(size_t)> choose,
                            std::function<void(bool)> openChanged);
    ~PlatformOverlayRacePage() override;

    const char* name() const override { return "race"; }
    void build(Build& b) override;
    bool refresh() override;
    std::string firstFocus() const override { return "choice:0"; }

    const Content& content() const { return content_; }
    // Takes the choice, as a click on its button does.
    void choose(size_t choice);

private:
    std::function<Content()> source_;
    std::function<void(size_t)> choose_;
    std::function<void(bool)> openChanged_;
    Content content_;
};
