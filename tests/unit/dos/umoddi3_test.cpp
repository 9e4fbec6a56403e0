// ADINTRO.COM's 64-bit remainder helper (dos/umoddi3.cpp), built natively here and checked
// against the processor's own 64-bit remainder: both of its ways (a divisor of 32 bits or
// less, and a larger one) at their edges, then a spread of random operands.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

extern "C" uint64_t __umoddi3(uint64_t n, uint64_t d);

namespace {

TEST(DosRemainderHelper, AgreesWithTheProcessorsRemainder) {
  constexpr uint64_t kMax = ~uint64_t(0);
  const uint64_t edges[][2] = {
      {0, 1},
      {kMax, 1},
      {kMax, 2},
      {kMax, 3},
      {kMax, 0xFFFFFFFF},
      {0xFFFFFFFF00000000, 0xFFFFFFFF},
      {5, 7},
      {kMax, 0x100000000},
      {kMax, 0x100000001},
      {0x100000000, 0x100000001},
      {kMax, uint64_t(1) << 63},
      {kMax, (uint64_t(1) << 63) + 1},
      {kMax - 1, kMax},
      {kMax, kMax},
      {uint64_t(1) << 63, (uint64_t(1) << 63) + 1},
      // What the intro's random generator asks: 2^64 mod 3, and a draw mod 3.
      {0 - uint64_t(3), 3},
      {0x9E3779B97F4A7C15, 3},
  };
  for (const auto& [n, d] : edges) {
    EXPECT_EQ(__umoddi3(n, d), n % d) << n << " mod " << d;
  }
  std::mt19937_64 random(20261231);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t n = random();
    // Divisors of every width from 1 to 64 bits.
    const uint64_t d = (random() >> (i % 64)) | 1;
    ASSERT_EQ(__umoddi3(n, d), n % d) << n << " mod " << d;
  }
}

}  // namespace
