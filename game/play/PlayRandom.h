// The play code's random draws, all from the engine's injectable source (ccRandom), so tests and tools
// can seed or script them.
//
//   float u = playUniform();       // random() / 2^31: uniform in [0, 1)
//   int32_t k = playRand() % 7;    // rand(): 0 … 2^31 − 1
//   playSeedAtLevelStart();        // srand(time(NULL)) of a level scene's initialisers
#pragma once

#include <cstdint>
#include <optional>

#include "support/ccRandom.h"

inline float playUniform() { return static_cast<float>(static_cast<double>(ccRandom()) / 2147483648.0); }
inline int32_t playRand() { return static_cast<int32_t>(ccRandom() & 0x7fffffff); }

// The start of the random source when a level scene is made: the current time in seconds, or the seed
// set here (the play harness gives its own). A source a test or tool installed keeps its own sequence
// unless a seed is set.
void playSetStartSeed(std::optional<unsigned int> seed);
void playSeedAtLevelStart();
