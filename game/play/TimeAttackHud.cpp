#include "game/play/TimeAttackHud.h"

#include "engine/Sprite.h"
#include "game/play/TimeAttack.h"
#include "game/progress/PlayerInfo.h"

namespace {

// The clock's ink: the header's pills are light.
const lv::Color3B kClockInk{96, 60, 24};

// A label whose lower-left corner sits at the right end of its parent
// label, so that it follows that label's text.
void attachAtEnd(lv::Label* parent, lv::Label* child, float y) {
    child->setAnchorPoint({0, 0});
    child->setPosition(parent->getContentSize().width, y);
}

// The clock and its hundredths, centred together between `left` and
// `right` (the pill's room beside its picture), shrunk if they are wider.
void fitBetween(lv::Label* clock, lv::Label* fraction, float left, float right, float y) {
    clock->setScale(1);
    const float width = clock->getContentSize().width + fraction->getContentSize().width;
    const float room = right - left;
    const float scale = width > room ? room / width : 1.0f;
    clock->setScale(scale);
    clock->setAnchorPoint({0, 0.5f});
    clock->setPosition((left + right) / 2 - width * scale / 2, y);
}

}  // namespace

TimeAttackHud::TimeAttackHud(lv::Node* scene) {
    auto* timeCaption = lv::Sprite::create("ingame/timemode_time.png");
    timeCaption->setPosition(115, 685);
    scene->addChild(timeCaption, 2);
    // The pill's room for the digits: right of its clock picture, inside
    // its rounded end.
    const float pillLeft = timeCaption->getPositionX() - timeCaption->getContentSize().width / 2;
    clockLeft_ = pillLeft + kClockPictureRoom;
    clockRight_ = pillLeft + timeCaption->getContentSize().width - kEndRoom;
    clockY_ = timeCaption->getPositionY() - 6;
    clock_ = lv::Label::createWithSystemFont("00:00", "", 32);
    clock_->setColor(kClockInk);
    scene->addChild(clock_, 2);
    fraction_ = lv::Label::createWithSystemFont(".00", "", 20);
    fraction_->setColor(kClockInk);
    attachAtEnd(clock_, fraction_, 3);
    clock_->addChild(fraction_);
    fitBetween(clock_, fraction_, clockLeft_, clockRight_, clockY_);

    auto* bestCaption = lv::Sprite::create("ingame/timemode_best.png");
    bestCaption->setPosition(330, 680);
    scene->addChild(bestCaption, 2);
    const float best = PlayerInfo::getInstance()->getBestTimeAttackTime();
    // A zero best is the stored default: no run has been finished yet, and
    // "00:00.00" would read like a time somebody made.
    const bool hasBest = best > 0.0f;
    auto* bestLabel = lv::Label::createWithSystemFont(hasBest ? TimeAttack::minutesSeconds(best) : "--:--", "", 20);
    bestLabel->setColor(kClockInk);
    scene->addChild(bestLabel, 2);
    auto* bestFraction = lv::Label::createWithSystemFont(hasBest ? TimeAttack::hundredths(best) : "", "", 15);
    bestFraction->setColor(kClockInk);
    attachAtEnd(bestLabel, bestFraction, 1);
    bestLabel->addChild(bestFraction);
    // Right of the pill's "BEST", inside its rounded end.
    const float bestPillLeft = bestCaption->getPositionX() - bestCaption->getContentSize().width / 2;
    fitBetween(bestLabel, bestFraction, bestPillLeft + kBestWordRoom,
               bestPillLeft + bestCaption->getContentSize().width - kEndRoom, bestCaption->getPositionY() - 8);
}

void TimeAttackHud::show(float seconds) {
    clock_->setString(TimeAttack::minutesSeconds(seconds));
    fraction_->setString(TimeAttack::hundredths(seconds));
    attachAtEnd(clock_, fraction_, 3);
    fitBetween(clock_, fraction_, clockLeft_, clockRight_, clockY_);
}
