// Shared instances (`sharedDirector`, `sharedTextureCache`, …) are created lazily and torn down by their
// purge or `end`. Each registers its teardown here once it exists, so tests (and a full shutdown) can
// reset every one of them in a safe order: higher `order` values are torn down first.
#pragma once

#include <functional>

namespace SharedInstances {
// Registers (or replaces) the teardown of one shared instance under a unique key.
void registerReset(const char* key, int order, std::function<void()> teardown);
void unregisterReset(const char* key);
// Runs every registered teardown, highest order first, and forgets them.
void resetAll();
}  // namespace SharedInstances
