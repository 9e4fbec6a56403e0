// The sine table and its two lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "object/sine.h"

namespace {

TEST(SineTable, EveryEntryIsTheScaledSineRounded) {
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(SineTable[k], std::lround(128 * std::sin(2 * std::numbers::pi * k / 256))) << k;
  }
}

TEST(SineTable, LookupsAtTheListedAngles) {
  const struct {
    Angle angle;
    int16_t sin, neg_cos;
  } cases[] = {
      {0, 0, -128}, {1, 3, -128},  {32, 91, -91},  {63, 128, -3},   {64, 128, 0},
      {65, 128, 3}, {128, 0, 128}, {192, -128, 0}, {255, -3, -128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SinAt(c.angle), c.sin) << int(c.angle);
    EXPECT_EQ(NegCosAt(c.angle), c.neg_cos) << int(c.angle);
  }
}

// The negated cosine is the sine a quarter turn on, negated, across the wrap at 255/0 too.
TEST(SineTable, NegCosIsTheNegatedSineAQuarterTurnOn) {
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(NegCosAt(Angle(a)), -SinAt(Angle(a + 64))) << a;
  }
}

}  // namespace
