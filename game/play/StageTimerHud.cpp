#include "game/play/StageTimerHud.h"

#include <algorithm>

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
    // Where a band's ratios lie close together (the large mazes') the
    // marks would overlap; each pair is moved apart about its middle, just
    // enough to stand side by side.
    const float widths[3] = {marks_[0]->getContentSize().width, marks_[1]->getContentSize().width,
                             marks_[2]->getContentSize().width};
    std::array<float, 3> x{};
    for (int i = 0; i < 3; ++i) x[std::size_t(i)] = places[i].x;
    const std::array<float, 3> placed = separateMarks(x, {widths[0], widths[1], widths[2]}, kMarkGap);
    for (int i = 0; i < 3; ++i) marks_[std::size_t(i)]->setPositionX(placed[std::size_t(i)]);
}

std::array<float, 3> StageTimerHud::separateMarks(std::array<float, 3> x, const std::array<float, 3>& widths,
                                                  float gap) {
    // The marks in bar order: the one star's at the left end, then the
    // others where their ratios put them.
    std::array<std::size_t, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t k = 0; k + 1 < 3; ++k) {
            const std::size_t a = order[k], b = order[k + 1];
            const float wanted = (widths[a] + widths[b]) / 2 + gap;
            const float lack = wanted - (x[b] - x[a]);
            if (lack <= 0) continue;
            // The left end's mark stays at the bar's end.
            if (a == 0) {
                x[b] += lack;
            } else {
                x[a] -= lack / 2;
                x[b] += lack / 2;
            }
        }
    }
    return x;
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
