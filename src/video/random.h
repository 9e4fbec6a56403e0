// The pseudo-random generator: seeded from the DOS time of day, drawing uniform integers.
// The algorithm is fixed here (SplitMix64 with rejection sampling), so one time of day gives
// one sequence on every host and build.
#pragma once

#include <cstdint>

extern uint64_t RandomState;

void SeedRandom();
// A uniform integer from 0 to bound - 1; bound must be at least 1.
uint32_t RandomBelow(uint32_t bound);
