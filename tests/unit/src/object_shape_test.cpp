// The four shape kinds at the sizes the animation reaches.
#include <gtest/gtest.h>

#include <cmath>

#include "main/intro.h"
#include "object/animation.h"
#include "object/shape.h"
#include "video/random.h"

namespace {

class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetIntroGlobals(); }
  void Generate(uint8_t kind, uint16_t size) {
    ObjectSize = size;
    GenerateShape(kind);
  }
};

TEST_F(ShapeTest, ListedPointsOfKinds1To4) {
  const struct {
    uint8_t kind;
    uint16_t size;
    int entry;
    Point3 point;
  } cases[] = {
      {1, 0, 1, {30, 30, 30}},       {1, 0, 9, {30, 30, 30}},     {1, 0, 17, {30, 30, 30}},
      {1, 0, 8, {240, 30, 30}},      {1, 0, 24, {30, 30, 240}},   {1, 0, 25, {-30, -30, -30}},
      {1, 0, 48, {-30, -30, -240}},  {1, 25, 1, {-20, 30, 30}},   {1, 50, 16, {30, 140, 30}},
      {1, 100, 40, {-30, -40, -30}}, {1, 101, 1, {-172, 30, 30}}, {1, 101, 8, {38, 30, 30}},
      {1, 101, 25, {172, -30, -30}}, {2, 0, 1, {-25, -25, -25}},  {2, 0, 8, {-200, -25, -25}},
      {2, 0, 25, {25, 25, 25}},      {2, 0, 48, {25, 25, 200}},   {2, 25, 1, {0, 0, 0}},
      {2, 25, 9, {0, 0, 0}},         {2, 25, 17, {0, 0, 0}},      {2, 25, 25, {0, 0, 0}},
      {2, 25, 33, {0, 0, 0}},        {2, 25, 41, {0, 0, 0}},      {2, 25, 8, {-175, 0, 0}},
      {2, 25, 48, {0, 0, 175}},      {2, 50, 16, {25, -150, 25}}, {2, 100, 1, {75, 75, 75}},
      {2, 100, 48, {-75, -75, 100}}, {2, 101, 1, {76, 76, 76}},   {4, 0, 1, {-59, 109, 70}},
      {4, 25, 1, {-30, 109, 70}},    {4, 50, 1, {0, 109, 70}},    {4, 100, 1, {59, 109, 70}},
      {4, 101, 1, {60, 109, 70}},    {4, 0, 2, {49, 118, -54}},   {4, 0, 49, {37, -124, 39}},
  };
  for (const auto& c : cases) {
    Generate(c.kind, c.size);
    const Point3 p = Points[c.entry];
    EXPECT_EQ(p, c.point) << "kind " << int(c.kind) << " S " << c.size << " entry " << c.entry
                          << ": " << p.x << ", " << p.y << ", " << p.z;
  }
}

// Entries a kind does not write keep what they held; kinds outside 1 to 4 write nothing.
TEST_F(ShapeTest, EachKindWritesOnlyItsEntries) {
  const struct {
    uint8_t kind;
    int first, last;  // written entries; first > last: none
  } cases[] = {{1, 1, 48}, {2, 1, 48}, {3, 1, 49}, {4, 1, 49}, {0, 1, 0}, {5, 1, 0}, {255, 1, 0}};
  const Point3 kUntouched = {7, -7, 7};
  for (const auto& c : cases) {
    for (Point3& p : Points) p = kUntouched;
    const uint64_t random_before = RandomState;
    Generate(c.kind, 60);
    for (int i = 0; i < kDotCount; ++i) {
      const bool written = i >= c.first && i <= c.last;
      EXPECT_EQ(!(Points[i] == kUntouched), written) << "kind " << int(c.kind) << " entry " << i;
    }
    EXPECT_EQ(RandomState != random_before, c.kind == 3) << "kind " << int(c.kind);
  }
}

// Kind 3: depths r - c / 2 from one draw per entry, in entry order, with c = S + 30.
TEST_F(ShapeTest, Kind3DrawsOneDepthPerEntryInOrder) {
  for (uint16_t size : {0, 50, 101}) {
    const uint32_t c = size + 30u;
    RandomState = 0x1234 + size;
    uint32_t draws[kDotCount];
    for (int i = 1; i <= 49; ++i) draws[i] = RandomBelow(c);
    const uint64_t after_draws = RandomState;
    RandomState = 0x1234 + size;
    Generate(3, size);
    EXPECT_EQ(RandomState, after_draws);
    for (int i = 1; i <= 49; ++i) {
      EXPECT_EQ(Points[i].x, int(draws[i]) - int(c / 2)) << "S " << size << " entry " << i;
    }
  }
}

TEST_F(ShapeTest, Kind3RingAndDepthRange) {
  Generate(3, 0);
  EXPECT_EQ(Points[1].y, 25);
  EXPECT_EQ(Points[1].z, 16);
  EXPECT_EQ(Points[2].y, 27);
  EXPECT_EQ(Points[2].z, -12);
  const struct {
    uint16_t size;
    int low, high;
  } ranges[] = {{0, -15, 14}, {101, -65, 65}};
  for (const auto& range : ranges) {
    int low = 1000, high = -1000;
    for (int call = 0; call < 200; ++call) {
      Generate(3, range.size);
      for (int i = 1; i <= 49; ++i) {
        low = std::min<int>(low, Points[i].x);
        high = std::max<int>(high, Points[i].x);
      }
    }
    EXPECT_EQ(low, range.low) << "S " << range.size;
    EXPECT_EQ(high, range.high) << "S " << range.size;
  }
}

// The rings are computed in double precision. Every point they can produce rounds to the
// same integer as in long double: kind 3 at every radius c = S + 30 (8 bits) but 0, where
// the depth's draw below c divides by zero (S = 226, out of reach); kind 4 at every size 0
// to 65535 whose points fit 16 bits (beyond, the conversion is undefined in either
// precision). The animation reaches sizes 0 to 101.
TEST_F(ShapeTest, RingsRoundAsInLongDoubleAtEverySize) {
  auto round_wide = [](long double value) { return long(std::rint(value)); };
  long double sin[kDotCount], cos[kDotCount];
  for (int i = 1; i < kDotCount; ++i) {
    sin[i] = std::sin(static_cast<long double>(i));
    cos[i] = std::cos(static_cast<long double>(i));
  }
  int mismatches = 0;
  auto compare = [&](uint8_t kind, uint16_t size, int i, const Point3& want) {
    if (Points[i] == want) return;
    if (++mismatches <= 10) {
      ADD_FAILURE() << "kind " << int(kind) << " S " << size << " entry " << i << ": "
                    << Points[i].x << ", " << Points[i].y << ", " << Points[i].z << " instead of "
                    << want.x << ", " << want.y << ", " << want.z;
    }
  };
  for (int size = 0; size <= 255; ++size) {
    if (uint8_t(size + 30) == 0) continue;
    Generate(3, uint16_t(size));
    const long double radius = uint8_t(size + 30);
    for (int i = 1; i <= 49; ++i) {
      const Point3 want = {Points[i].x, int16_t(round_wide(radius * sin[i])),
                           int16_t(round_wide(radius * cos[i]))};
      compare(3, uint16_t(size), i, want);
    }
  }
  int sizes_compared = 0, last_size_compared = -1;
  for (int size = 0; size <= 65535; ++size) {
    const long double bend = static_cast<long double>(size) / 50.0L - 1.0L;
    long x[kDotCount];
    bool fits = true;
    for (int i = 1; i <= 49; ++i) {
      x[i] = round_wide(sin[i] * cos[i] * 130.0L * bend);
      fits = fits && x[i] >= INT16_MIN && x[i] <= INT16_MAX;
    }
    if (!fits) continue;
    Generate(4, uint16_t(size));
    for (int i = 1; i <= 49; ++i) {
      const Point3 want = {int16_t(x[i]), int16_t(round_wide(130.0L * sin[i])),
                           int16_t(round_wide(130.0L * cos[i]))};
      compare(4, uint16_t(size), i, want);
    }
    ++sizes_compared;
    last_size_compared = size;
  }
  EXPECT_EQ(mismatches, 0);
  // The sizes that fit are one run from 0; it covers far more than the animation's.
  EXPECT_EQ(sizes_compared, last_size_compared + 1);
  EXPECT_GT(last_size_compared, 20000);
}

// The turn and the projection rely on no point lying farther than 244 from the origin.
TEST_F(ShapeTest, NoPointLiesFartherThan244FromTheOrigin) {
  for (uint8_t kind = 1; kind <= 4; ++kind) {
    for (uint16_t size = 0; size <= 101; ++size) {
      Generate(kind, size);
      for (const Point3& p : Points) {
        const double distance = std::sqrt(double(p.x * p.x + p.y * p.y + p.z * p.z));
        ASSERT_LE(distance, 244) << "kind " << int(kind) << " S " << size;
      }
    }
  }
}

}  // namespace
