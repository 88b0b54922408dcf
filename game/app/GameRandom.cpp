#include "game/app/GameRandom.h"

#include <cstdlib>
#include <ctime>
#include <optional>

namespace GameRandom {

namespace {

std::optional<long> fixed;

}  // namespace

void reseed() { srand48(fixed ? *fixed : static_cast<long>(std::time(nullptr))); }

void fixSeed(long seed) { fixed = seed; }

void unfixSeed() { fixed.reset(); }

}  // namespace GameRandom
