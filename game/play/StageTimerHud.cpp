#include "game/play/StageTimerHud.h"

#include "engine/Actions.h"
#include "engine/ProgressTo.h"
#include "game/ui/SoundManager.h"

namespace {

// The marks before their star is lost, and after.
const char* const kLitMarks[3] = {"ingame/ui_timestar000.png", "ingame/ui_timestar100.png",
                                  "ingame/ui_timestar200.png"};
const char* const kDarkMarks[3] = {"ingame/ui_timestar001.png", "ingame/ui_timestar101.png",
                                   "ingame/ui_timestar201.png"};

}  // namespace

StageTimerHud::StageTimerHud(lv::Node* scene, const LevelBand& band) : limit_(float(band.stageTimeLimit)) {
    auto* barBack = lv::Sprite::create("ingame/ui_time002.png");
    barBack->setPosition(170, 700);
    scene->addChild(barBack, 2);
    clockIcon_ = lv::Sprite::create("ingame/ui_time000.png");
    clockIcon_->setPosition(30, 700);
    scene->addChild(clockIcon_, 2);
    timeBar_ = lv::ProgressBar::create(lv::Sprite::create("ingame/ui_time001.png"));
    timeBar_->setPosition(190, 700);
    timeBar_->setPercentage(99.999f);
    scene->addChild(timeBar_, 2);

    // A mark sits where the bar's right end will be when its share of the
    // time has passed; the bar picture is 270 units long.
    const float barX = timeBar_->getPositionX();
    const float barY = timeBar_->getPositionY();
    const float barWidth = timeBar_->getContentSize().width;
    const lv::Vec2 places[3] = {
        {barX - barWidth / 2 - 1, barY - 7},
        {barX + barWidth / 2 - float(int(band.twoStarRatio * 270)), barY - 13},
        {barX + barWidth / 2 - float(int(band.threeStarRatio * 270)), barY - 12},
    };
    for (int i = 0; i < 3; ++i) {
        marks_[std::size_t(i)] = lv::Sprite::create(kLitMarks[i]);
        marks_[std::size_t(i)]->setPosition(places[i]);
        scene->addChild(marks_[std::size_t(i)], 3);
    }
}

void StageTimerHud::startBar() { timeBar_->runAction(lv::ProgressTo::create(limit_, 0)); }

void StageTimerHud::refill() {
    timeBar_->stopAllActions();
    timeBar_->setPercentage(100);
    for (int i = 0; i < 3; ++i) marks_[std::size_t(i)]->setTexture(kLitMarks[i]);
}

void StageTimerHud::stop() { timeBar_->stopAllActions(); }

void StageTimerHud::stopAlarm() { clockIcon_->stopAllActions(); }

void StageTimerHud::loseMark(int index) {
    if (index >= 0 && index < 3) marks_[std::size_t(index)]->setTexture(kDarkMarks[index]);
}

void StageTimerHud::ringAlarm() {
    SoundManager::Instance()->playSound(SOUND_LIST::INGAME_TIME_ALARM);
    auto* beat = lv::ScaleBy::create(0.1f, 1.1f);
    clockIcon_->runAction(lv::RepeatForever::create(lv::Sequence::create(beat, beat->reverse())));
}
