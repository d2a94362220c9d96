#pragma once
// The process-wide seedable random generator. Sequences are the same on
// every machine for the same seed.

#include <cstdint>

namespace vt {

void randomSeed(uint64_t seed);
/// A uniform float in [low, high).
float randomFloat(float low, float high);
/// A uniform integer in [low, high]; low when high < low.
int randomInt(int low, int high);
/// The next raw 32-bit value.
uint32_t randomNext();

} // namespace vt
