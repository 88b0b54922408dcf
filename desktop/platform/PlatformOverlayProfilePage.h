// The overlay's player page, opened from the name on the side panel: the
// player's one name, which other players see in races and on the boards,
// and, with a games service, the account that moves to another computer by
// a transfer code or a file.
//
//   PlatformOverlayProfilePage::Source s;
//   s.facts = [&] { return factsNow(); };
//   s.changeName = [&] { overlay.push(nameField()); };
//   s.showCode = [&] { ... }; s.saveFile = ...; s.enterCode = ...; s.loadFile = ...;
//   overlay.open(std::make_unique<PlatformOverlayProfilePage>(s));
//
// The transfer code shows only after the player asked for it, and goes when
// the page does.
#pragma once

#include <functional>
#include <string>

#include "desktop/platform/PlatformOverlayPage.h"

class PlatformOverlayProfilePage : public PlatformOverlayPage {
public:
    struct Facts {
        std::string name;
        bool online = false;  // a games service is named
        std::string message;  // what the last action did, "" for nothing
        bool operator==(const Facts&) const = default;
    };
    struct Source {
        std::function<Facts()> facts;
        std::function<void()> changeName;
        // The code to show, "" when there is none yet (the page then says so).
        std::function<std::string()> showCode;
        std::function<void()> saveFile;
        std::function<void()> enterCode;
        std::function<void()> loadFile;
    };

    explicit PlatformOverlayProfilePage(Source source);

    const char* name() const override { return "profile"; }
    void build(Build& b) override;
    bool refresh() override;
    bool back() override;
    std::string firstFocus() const override { return "name"; }

    const std::string& shownCode() const { return code_; }

private:
    Source source_;
    Facts facts_;
    std::string code_;
};
