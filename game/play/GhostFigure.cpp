#include "game/play/GhostFigure.h"

#include <algorithm>

#include "engine/Actions.h"
#include "game/rules/ReplayFile.h"

namespace {

// Paler and bluer than the player's bug, and see-through.
const lv::Color3B kGhostTint{120, 190, 255};

}  // namespace

std::unique_ptr<GhostFigure> GhostFigure::create(lv::Node* scene, const PlaySetup& setup,
                                                 std::span<const std::uint8_t> levelFile, Replay best,
                                                 const BoardLayout& board) {
    if (!scene) return nullptr;
    return std::unique_ptr<GhostFigure>(new GhostFigure(scene, setup, levelFile, std::move(best), board));
}

GhostFigure::GhostFigure(lv::Node* scene, const PlaySetup& setup, std::span<const std::uint8_t> levelFile, Replay best,
                         const BoardLayout& board)
    : replay_(std::move(best)), rules_(setup, levelFile), player_(replay_) {
    sprite_ = lv::Sprite::create("ingame/1p_bug.png");
    sprite_->setName(kName);
    sprite_->setScale(board.figureScale());
    sprite_->setColor(kGhostTint);
    sprite_->setOpacity(kOpacity);
    // Under the player's figure, over the walls and the gates.
    scene->addChild(sprite_, 2);
    view_ = FigureView(sprite_, board);
    view_.follow(rules_);
}

void GhostFigure::advance(float dt) {
    if (gone_) return;
    // The clock of the game beside it, which counts frames as the rules do.
    if (dt > 0) clock_ += std::min(dt, kMaxFrameSeconds);
    if (!player_.stepTo(rules_, clock_) || player_.done()) {
        gone_ = true;
        sprite_->runAction(lv::Sequence::create(lv::DelayTime::create(0.3f), lv::FadeOut::create(0.5f)));
    }
    view_.follow(rules_);
}
