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

}  // namespace

TimeAttackHud::TimeAttackHud(lv::Node* scene) {
    auto* timeCaption = lv::Sprite::create("ingame/timemode_time.png");
    timeCaption->setPosition(115, 685);
    scene->addChild(timeCaption, 2);
    clock_ = lv::Label::createWithSystemFont("00:00", "", 32);
    clock_->setColor(kClockInk);
    clock_->setPosition(timeCaption->getPositionX() + 20, timeCaption->getPositionY() - 6);
    scene->addChild(clock_, 2);
    fraction_ = lv::Label::createWithSystemFont(".00", "", 20);
    fraction_->setColor(kClockInk);
    attachAtEnd(clock_, fraction_, 3);
    clock_->addChild(fraction_);

    auto* bestCaption = lv::Sprite::create("ingame/timemode_best.png");
    bestCaption->setPosition(330, 680);
    scene->addChild(bestCaption, 2);
    const float best = PlayerInfo::getInstance()->getBestTimeAttackTime();
    // A zero best is the stored default: no run has been finished yet, and
    // "00:00.00" would read like a time somebody made.
    const bool hasBest = best > 0.0f;
    auto* bestLabel = lv::Label::createWithSystemFont(hasBest ? TimeAttack::minutesSeconds(best) : "--:--", "", 20);
    bestLabel->setColor(kClockInk);
    bestLabel->setPosition(bestCaption->getPositionX(), bestCaption->getPositionY() - 8);
    scene->addChild(bestLabel, 2);
    if (!hasBest) return;
    auto* bestFraction = lv::Label::createWithSystemFont(TimeAttack::hundredths(best), "", 15);
    bestFraction->setColor(kClockInk);
    attachAtEnd(bestLabel, bestFraction, 1);
    bestLabel->addChild(bestFraction);
}

void TimeAttackHud::show(float seconds) {
    clock_->setString(TimeAttack::minutesSeconds(seconds));
    fraction_->setString(TimeAttack::hundredths(seconds));
    attachAtEnd(clock_, fraction_, 3);
}
