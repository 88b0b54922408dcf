// A message with an OK button, over whatever screen opened it. The caller
// adds it and sets its kind at once; the kind decides the message and its
// picture.
//
//   auto* alert = AlertPopup::create();
//   alert->setPopupType(AlertPopupType::DARKMODE_LOCKED);
//   mainLayer->addChild(alert, 100);
//
// The popup is modal and hears keys ahead of the screens below it: OK, the
// back key, Enter and Space close it.
#pragma once

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"

namespace AlertPopupType {
enum Type : int {
    NONE = 0,
    DARKMODE_LOCKED = 4,
};
}  // namespace AlertPopupType

class AlertPopup : public MenuPopup {
public:
    static constexpr const char* kLockedPicture = "mainmenu/darkmode_unlock000.png";

    static AlertPopup* create();
    bool init() override;

    void setPopupType(AlertPopupType::Type kind);
    AlertPopupType::Type getPopupType() const { return kind_; }
    void callback_closePopup(lv::MenuItem* sender);

    lv::Label* getTextLabel() const { return label_; }
    lv::MenuItem* getOkButton() const { return ok_; }

protected:
    AlertPopup() = default;

private:
    AlertPopupType::Type kind_ = AlertPopupType::NONE;
    lv::Label* label_ = nullptr;
    lv::MenuItem* ok_ = nullptr;
};
