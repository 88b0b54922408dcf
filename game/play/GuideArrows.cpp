#include "game/play/GuideArrows.h"

#include "engine/Actions.h"

GuideArrows::GuideArrows(lv::Node* scene, lv::Vec2 figure, float figureScale) {
    const lv::Vec2 offsets[4] = {{0, 25}, {25, 0}, {0, -25}, {-25, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* arrow = lv::Sprite::create("ingame/control_arrow.png");
        arrow->setPosition(figure + offsets[i]);
        arrow->setRotation(float(90 * i));
        arrow->setScale(figureScale);
        arrow->setOpacity(0);
        scene->addChild(arrow, 1);
        arrows_[std::size_t(i)] = arrow;
    }
}

void GuideArrows::show(const MazeCube& c, lv::Vec2 figure, float step) {
    const bool open[4] = {!c.wallTop, !c.wallRight, !c.wallBottom, !c.wallLeft};
    const lv::Vec2 by[4] = {{0, step}, {step, 0}, {0, -step}, {-step, 0}};
    for (int i = 0; i < 4; ++i) {
        lv::Sprite* arrow = arrows_[std::size_t(i)];
        if (!open[i]) continue;
        arrow->stopAllActions();
        arrow->setOpacity(kOpacity);
        arrow->setPosition(figure);
        arrow->runAction(lv::Sequence::create(lv::MoveBy::create(0.3f, by[i]), lv::DelayTime::create(0.2f),
                                              lv::FadeTo::create(0.1f, 0)));
    }
}
