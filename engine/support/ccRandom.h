// The engine's one source of random numbers. By default it is the C library's random() (uniform over
// 0 … 2^31 − 1; the engine never seeds it) and seeding goes to srandom(), which on this platform is
// also the generator behind rand()/srand(). Tests and tools replace it to get repeatable runs.
//
//   long r = ccRandom();                  // 0 … 2^31 − 1
//   float m = ccRandomMinus1To1();        // ccRandom() × 2^-30 − 1, in [−1, 1]
//   ccSeedRandom(seed);                   // what srand(seed) does for the default source
//
//   {
//       ccScopedRandomSource fixed(42);   // a private, seeded sequence until the scope ends
//       ...                               // every particle, shuffle and random uniform repeats
//   }
//
// Main thread only, like everything that draws.
#pragma once

#include <cstdint>
#include <functional>

// The next value, 0 … 2^31 − 1.
long ccRandom();
// Restarts the source from a seed.
void ccSeedRandom(unsigned int seed);
// ccRandom() × 2^-30 − 1 in single precision: a value in [−1, 1].
float ccRandomMinus1To1();

// Installs a source: `next` answers values in 0 … 2^31 − 1 (others are masked into that range);
// `seed` may be empty (seeding then does nothing). An empty `next` restores the C library's.
void ccSetRandomSource(std::function<long()> next, std::function<void(unsigned int)> seed = {});
void ccResetRandomSource();
// Whether a source other than the C library's is installed.
bool ccHasRandomSource();

// A small repeatable generator (xorshift64*), the same sequence on every platform.
class ccRandomSequence {
public:
    explicit ccRandomSequence(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed) { _state = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull; if (!_state) _state = 1; }
    long operator()() {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        return static_cast<long>((_state * 0x2545F4914F6CDD1Dull) >> 33);  // 31 bits
    }

private:
    uint64_t _state = 1;
};

// Installs a seeded ccRandomSequence for the life of the object, then puts back the source that was
// installed before.
class ccScopedRandomSource {
public:
    explicit ccScopedRandomSource(uint64_t seed);
    ~ccScopedRandomSource();
    ccScopedRandomSource(const ccScopedRandomSource&) = delete;
    ccScopedRandomSource& operator=(const ccScopedRandomSource&) = delete;

private:
    std::function<long()> _oldNext;
    std::function<void(unsigned int)> _oldSeed;
};
