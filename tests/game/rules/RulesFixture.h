// Shared set-up of the rules' tests: a game of PlayRules on a hand-made
// level file, stepped in frames of 1/60 s unless a test says otherwise, with
// every event it reported kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rules/PlayRules.h"
#include "tests/game/rules/LevelFile.h"

constexpr float kFrame = 1.0f / 60;

// start (0, 0) -> right to (3, 0), a corner up to the junction (3, 2); (2, 2)
// is a dead end left of the junction; above it (3, 3) turns right along
// row 3 to the finish (9, 3).
inline LevelFile corridors() {
    LevelFile f;
    f.start(0, 0).finish(9, 3);
    f.corridor(0, 0, 4, 3).corridor(3, 0, 1, 3).open(3, 2, 2).corridor(3, 3, 4, 6);
    return f;
}

// A corridor along the bottom row from the start (0, 0) to the finish
// (9, 0), with a one-cell dead end above each of (1, 0) .. (8, 0): eight
// junctions on the route, so the fewest moves are 9 and the dark limit is
// 1.7 x 8 = 13.
inline LevelFile branches() {
    LevelFile f;
    f.start(0, 0).finish(9, 0).corridor(0, 0, 4, 9);
    for (int x = 1; x <= 8; ++x) f.open(x, 0, 1);
    return f;
}

inline PlaySetup setupFor(GameMode::Type mode, int level, int darkStage = 0) {
    PlaySetup s;
    s.mode = mode;
    s.level = level;
    s.darkStage = darkStage;
    return s;
}

struct Game {
    Game(const PlaySetup& setup, const LevelFile& file) : Game(setup, file.bytes()) {}
    Game(const PlaySetup& setup, const std::vector<std::uint8_t>& bytes) : rules(setup, bytes) {
        rules.setListener([this](const PlayEvent& e) { events.push_back(e); });
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) rules.advance(dt);
    }
    // Frames until the start is over; returns how many.
    int untilStarted() {
        int n = 0;
        while (!rules.isStarted() && n < 1000) {
            rules.advance(kFrame);
            ++n;
        }
        return n;
    }
    // A move and the frames until its run is over; returns how many.
    int run(int direction, float dt = kFrame) {
        EXPECT_EQ(rules.move(direction), MoveResult::Started) << "direction " << direction;
        int n = 0;
        while (rules.isRunning() && n < 10000) {
            rules.advance(dt);
            ++n;
        }
        return n;
    }
    int count(PlayEvent::Type type) const {
        return int(std::count_if(events.begin(), events.end(), [&](const PlayEvent& e) { return e.type == type; }));
    }
    const PlayEvent* last(PlayEvent::Type type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
    std::pair<int, int> cell() const { return {rules.player().cellX, rules.player().cellY}; }

    PlayRules rules;
    std::vector<PlayEvent> events;
};
