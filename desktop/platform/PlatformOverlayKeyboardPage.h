// The overlay's text field with an on-screen keyboard, for the player's name
// and for codes (a friend's race code, an account's transfer code): typed on
// the desktop's keyboard in any script, or spelled on the keys of the page
// with the mouse, the arrows or a controller.
//
//   PlatformOverlayKeyboardPage::Field f;
//   f.title = OverlayKit::tr("OV_YOUR_NAME");
//   f.text = currentName;
//   f.maxLength = 16;
//   f.check = [](const std::string& t) { return t.empty() ? "Type a name" : ""; };
//   f.done = [&](const std::string& t) { save(t); overlay.back(); };
//   overlay.push(std::make_unique<PlatformOverlayKeyboardPage>(f));
//
// A code field takes letters and digits only (and the signs it names),
// shown in capitals, and ignores what else is typed (spaces and dashes of a
// pasted code). Enter
// (with no key of the page in focus) or the Done key hands the text to
// `done` once `check` has no objection; its objection is shown instead.
#pragma once

#include <functional>
#include <string>

#include "desktop/platform/PlatformOverlayPage.h"

class PlatformOverlayKeyboardPage : public PlatformOverlayPage {
public:
    struct Field {
        std::string title;
        std::string rule;  // a line under the field ("1 to 16 characters")
        std::string text;
        size_t maxLength = 16;                                 // characters
        bool code = false;                                     // letters and digits only, in capitals
        std::string codeSigns;                                 // further signs a code may hold (".")
        std::function<std::string(const std::string&)> check;  // "" when fine, else why not
        std::function<void(const std::string&)> done;
    };

    explicit PlatformOverlayKeyboardPage(Field field);

    const char* name() const override { return "keyboard"; }
    void build(Build& b) override;
    bool typed(const std::string& text) override;
    bool erase() override;
    bool submit() override;
    bool takesText() const override { return true; }
    std::string firstFocus() const override;

    const std::string& text() const { return field_.text; }
    const std::string& error() const { return error_; }
    bool isShifted() const { return shift_; }

    // The number of characters (code points) of UTF-8 text.
    static size_t length(const std::string& utf8);

private:
    void type(const std::string& key);

    Field field_;
    std::string error_;
    bool shift_ = true;  // the first letter of a name is a capital
};
