// Where the game's random draws are seeded. Before each draw of its own (the
// level of a race, the maze of time attack, a dark wish) the game reseeds
// the POSIX 48-bit generator with the clock's second; a run that must be
// played again the same way (lumivale --seed N) fixes one seed, which every
// reseed then uses instead.
//
//   GameRandom::reseed();          // srand48(the clock's second, or the fixed seed)
//   long n = lrand48();
//   GameRandom::fixSeed(42);       // from now on every reseed is srand48(42)
#pragma once

namespace GameRandom {

void reseed();
void fixSeed(long seed);
// Back to the clock's second.
void unfixSeed();

}  // namespace GameRandom
