#include "game/play/HintItem.h"

#include <cmath>
#include <vector>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/SplineActions.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

namespace {

const lv::Color3B kRouteColour{255, 122, 33};

}  // namespace

HintItem::HintItem(lv::Node* scene, std::function<void(lv::MenuItem*)> onPress) {
    auto* normal = lv::Sprite::create("ingame/ui_lens.png");
    auto* pressed = lv::Sprite::create("ingame/ui_lens.png");
    pressed->setScale(0.95f);
    button_ = lv::MenuItem::create(normal, pressed, std::move(onPress));
    button_->setPosition(140, 280);
    auto* menu = lv::Menu::create({button_});
    menu->setPosition(240, 400);
    scene->addChild(menu, 2);

    shown_ = PlayerInfo::getInstance()->getSearchItem();
    count_ = SpriteNumber::create(shown_, "ingame/ea0", "png");
    count_->setPosition(380, 658);
    count_->setVisibleNum(shown_ > 0);
    scene->addChild(count_, 3);
    button_->setTag(shown_ >= 1 ? kTagHintButton : kTagHintEmpty);
}

void HintItem::changeSearchItemIcon() {
    const int n = PlayerInfo::getInstance()->getSearchItem();
    if (n != shown_) {
        shown_ = n;
        count_->setNum(n);
        count_->setVisibleNum(n > 0);
    }
    button_->setTag(n >= 1 ? kTagHintButton : kTagHintEmpty);
}

bool HintItem::spend(const lv::SpriteBatch* route) {
    SoundManager* sound = SoundManager::Instance();
    PlayerInfo* player = PlayerInfo::getInstance();
    sound->playSound(SOUND_LIST::BUTTON);
    // With no item left the lens only answers the press: the route stays
    // hidden and the count cannot go below zero.
    if (player->getSearchItem() < 1) return false;
    sound->playSound(SOUND_LIST::USED_ITEM);
    // A second press while the route shows costs nothing.
    if (route->getChildByTag(kTagRouteSegment)) return false;
    player->setSearchItem(-1);
    return true;
}

void HintItem::drawRoad(const Maze& maze, const BoardLayout& board, lv::SpriteBatch* route) {
    const float cellSize = board.cellSize;
    // A segment overlaps its neighbours by 6.9 units, whole units drawn.
    const float length = std::floor(cellSize + 6.9f);
    const float half = cellSize / 2;
    bool drawn = false;
    for (int k = 0; k < maze.routeStack.size(); ++k) {
        const MazeCell& step = maze.routeStack.at(k);
        if (step.routeStep == RouteDirection::None) continue;
        const lv::Vec2 c = board.cellCentre(step.cellX, step.cellY);
        lv::Vec2 at = c;
        bool vertical = false;
        switch (step.routeStep) {
        case RouteDirection::Up:
            at.y += half;
            vertical = true;
            break;
        case RouteDirection::Right: at.x += half; break;
        case RouteDirection::Down:
            at.y -= half;
            vertical = true;
            break;
        case RouteDirection::Left: at.x -= half; break;
        default: continue;
        }
        auto* segment = lv::Sprite::createWithTexture(route->getTexture());
        const lv::Size unit = segment->getContentSize();
        const float w = vertical ? 6.f : float(length);
        const float h = vertical ? float(length) : 6.f;
        segment->setScale(w / unit.width, h / unit.height);
        segment->setPosition(at);
        segment->setColor(kRouteColour);
        segment->setOpacity(0);
        segment->setTag(kTagRouteSegment);
        route->addChild(segment);
        drawn = true;
        auto blink = lv::Sequence::create(lv::FadeOut::create(0.5f), lv::FadeIn::create(0.5f));
        segment->runAction(lv::Sequence::create(lv::FadeIn::create(0.3f), lv::DelayTime::create(5),
                                                lv::Repeat::create(blink, 3), lv::FadeOut::create(0.3f),
                                                lv::RemoveSelf::create()));
    }
    // Every segment would start the same wobble and sparkles on the lens at
    // the same moment; one set shows the same.
    if (drawn) drawGlint();
}

void HintItem::drawGlint() {
    // A small closed circle through nine points that starts and ends where
    // the button stands.
    std::vector<lv::Vec2> circle;
    constexpr float kRadius = 0.1f;
    for (int k = 0; k <= 8; ++k) {
        const float a = float(k) * 3.14159265f / 4;
        circle.push_back({kRadius * std::cos(a) - kRadius, kRadius * std::sin(a)});
    }
    button_->runAction(lv::Repeat::create(lv::CardinalSplineBy::create(0.9f, circle, 0, true), 11));
    twinkle({9, 16});
    twinkle({50, 13});
    twinkle({30, 33});
}

void HintItem::twinkle(lv::Vec2 position) {
    auto* star = lv::Sprite::create("ingame/win_twinkle.png");
    star->setPosition(position);
    star->setScale(0.1f);
    button_->addChild(star, 3);
    auto* glint =
        lv::Spawn::create(lv::Sequence::create(lv::FadeOut::create(0.3f), lv::FadeIn::create(0.3f)),
                          lv::Sequence::create(lv::ScaleTo::create(0.4f, 0.13f), lv::ScaleTo::create(0.2f, 0.1f)));
    star->runAction(lv::Sequence::create(lv::Repeat::create(glint, 8), lv::RemoveSelf::create()));
}
