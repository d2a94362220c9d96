/*
 * Every draw comes from one shared Mersenne Twister, so each advances the sequence the others see.
 */
#include "platform/Random.h"

#include <random>

namespace vt {

static std::mt19937& generator()
{
    static std::mt19937 gen(5489u);
    return gen;
}

void randomSeed(uint64_t seed)
{
    // Folds the high half in; seeds below 2^32 pass unchanged.
    generator().seed(static_cast<uint32_t>(seed ^ (seed >> 32)));
}

uint32_t randomNext()
{
    return generator()();
}

float randomFloat(float low, float high)
{
    double unit = randomNext() / 4294967296.0;
    return static_cast<float>(low + (double(high) - low) * unit);
}

int randomInt(int low, int high)
{
    if (high <= low)
        return low;
    // 64-bit, since the full int range spans 2^32; for 1 to 6, span is 6 and limit 4294967292.
    uint64_t span = uint64_t(int64_t(high) - low) + 1;
    // Rejection keeps the distribution uniform for spans that do not divide 2^32.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t v;
    do
        v = randomNext();
    while (v >= limit);
    return static_cast<int>(low + int64_t(v % span));
}

} // namespace vt
