/*
 * Routes every draw and seeding through one replaceable pair of functions, falling back to the C
 * library while no `next` is installed. The pair is changed in one place, which also registers the
 * reset, and the scoped source saves the old pair and restores it through that same path.
 */
#include "support/ccRandom.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "support/SharedInstances.h"

namespace {
struct Source {
    std::function<long()> next;
    std::function<void(unsigned int)> seed;
};
// Built on first use, so it is ready even for a call made during static initialisation.
Source& source() {
    static Source s;
    return s;
}
}  // namespace

long ccRandom() {
    Source& s = source();
    if (!s.next) return random();
    return s.next() & 0x7FFFFFFFL;
}

void ccSeedRandom(unsigned int seed) {
    Source& s = source();
    if (!s.next) srandom(seed);
    else if (s.seed) s.seed(seed);
}

float ccRandomMinus1To1() {
    // Computed in single precision throughout, as the particle code has always done.
    return static_cast<float>(ccRandom()) * std::ldexp(1.f, -30) - 1.f;
}

void ccSetRandomSource(std::function<long()> next, std::function<void(unsigned int)> seed) {
    Source& s = source();
    s.next = std::move(next);
    s.seed = s.next ? std::move(seed) : std::function<void(unsigned int)>{};
    // A replaced source goes back to the C library's with the other shared state between tests.
    if (s.next) SharedInstances::registerReset("ccRandomSource", 0, [] { ccResetRandomSource(); });
}

void ccResetRandomSource() { ccSetRandomSource({}, {}); }

bool ccHasRandomSource() { return static_cast<bool>(source().next); }

ccScopedRandomSource::ccScopedRandomSource(uint64_t seed) {
    Source& s = source();
    _oldNext = s.next;
    _oldSeed = s.seed;
    // Both functions share this one generator, so reseeding affects the numbers drawn next.
    auto sequence = std::make_shared<ccRandomSequence>(seed);
    ccSetRandomSource([sequence] { return (*sequence)(); },
                      [sequence](unsigned int v) { sequence->reseed(v); });
}

ccScopedRandomSource::~ccScopedRandomSource() { ccSetRandomSource(std::move(_oldNext), std::move(_oldSeed)); }
