/*
 * Chooses the random seed for a level: a set seed wins, then an installed source is left alone,
 * then the clock.
 */
#include "play/PlayRandom.h"

#include <ctime>

namespace {
std::optional<unsigned int>& startSeed() {
    static std::optional<unsigned int> seed;
    return seed;
}
}  // namespace

void playSetStartSeed(std::optional<unsigned int> seed) { startSeed() = seed; }

void playSeedAtLevelStart() {
    if (startSeed()) ccSeedRandom(*startSeed());
    else if (!ccHasRandomSource()) ccSeedRandom(static_cast<unsigned int>(std::time(nullptr)));
}
