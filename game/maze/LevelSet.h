// LevelSet: how the shipped levels are made, so that anyone can rebuild
// assets/leveldata byte for byte.
//
// Level 1 is the hand-made tutorial maze (tutorialLevelBytes). Every other
// level N is generated with seed 1000 N + k for the smallest k >= 0 whose
// maze passes the level check: srand48(seed) once, then the generator's own
// loop (a fresh maze from the same stream until one has a route), exactly as
// "lumivale-levels generate --level N --count 1 --seed S" does.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

constexpr long kLevelSeedStride = 1000;

// The first seed tried for a level.
long levelBaseSeed(int level);

// One level as the generate command makes it from a seed.
std::vector<std::uint8_t> generateSeededLevel(int level, long seed);

// The tutorial maze of level 1.
std::vector<std::uint8_t> tutorialLevelBytes();

struct ShippedLevel {
    int level = 0;
    long seed = 0;  // 0 for the hand-made level 1
    std::vector<std::uint8_t> bytes;
};

// The shipped file of a level by the rule above; nothing when no seed of the
// level's range passes.
std::optional<ShippedLevel> produceShippedLevel(int level);
