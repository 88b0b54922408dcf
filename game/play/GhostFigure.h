// GhostFigure: a faded figure that runs the player's best earlier run of the
// same maze beside the player, from the start. The run's inputs are played
// through rules of its own on the game's clock, so it is where the best run
// was at the same moment of its game. It changes nothing of the game: it
// leaves no trail, takes no touches, and nothing it does is scored.
//
//   ghost_ = GhostFigure::create(scene, setup, levelFile, *best, board);
//   ghost_->advance(dt);   // every frame the game advances
//
// Once its run is over it fades away. Its sprite is the scene's child; the
// scene owns this object.
#pragma once

#include <memory>
#include <span>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/play/BoardLayout.h"
#include "game/play/FigureView.h"
#include "game/rules/PlayRules.h"
#include "game/rules/Replay.h"
#include "game/rules/ReplayPlayer.h"

class GhostFigure {
public:
    static constexpr const char* kName = "ghost";
    static constexpr std::uint8_t kOpacity = 140;

    static std::unique_ptr<GhostFigure> create(lv::Node* scene, const PlaySetup& setup,
                                               std::span<const std::uint8_t> levelFile, Replay best,
                                               const BoardLayout& board);

    void advance(float dt);

    lv::Sprite* getSprite() const { return sprite_; }
    const PlayRules& rules() const { return rules_; }
    // The run it follows.
    const Replay& replay() const { return replay_; }

private:
    GhostFigure(lv::Node* scene, const PlaySetup& setup, std::span<const std::uint8_t> levelFile, Replay best,
                const BoardLayout& board);

    Replay replay_;
    PlayRules rules_;
    ReplayPlayer player_;
    lv::Sprite* sprite_ = nullptr;
    FigureView view_;
    double clock_ = 0.0;
    bool gone_ = false;
};
