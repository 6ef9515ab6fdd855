// The demo generator's source of chance: splitmix64, a small generator whose
// sequence is fixed by its seed on every platform and compiler (the standard
// library's distributions are not).
#pragma once

#include <cstdint>
#include <iterator>

class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : FState(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number in [0, bound); bound must be positive.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

    // A whole number in [low, high].
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1))); }

    // True `numerator` times in `denominator`.
    bool Chance(std::uint32_t numerator, std::uint32_t denominator) { return Below(denominator) < numerator; }

    // One element of a non-empty array, vector or span.
    template <typename Items>
    const auto& Pick(const Items& items)
    {
        return items[Below(static_cast<std::uint32_t>(std::size(items)))];
    }

private:
    std::uint64_t FState;
};
