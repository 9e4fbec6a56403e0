// Colour cycling: the registers written per frame and the bands the levels keep to.
#include <array>
#include <vector>

#include "tests/support/intro_fixture.h"
#include "palette/cycle.h"
#include "tests/support/register_colour.h"
#include "video/video.h"

namespace {

class CycleTest : public IntroTest {
 protected:
  void SetUp() override {
    IntroTest::SetUp();
    SetGraphicsMode();  // colour indices 1 to 5 show registers 1 to 5
  }
  void StartFrom(const std::array<Rgb6, 3>& levels) {
    for (int n = 1; n <= 3; ++n) {
      RedLevel[n] = uint8_t(levels[n - 1][0]);
      GreenLevel[n] = uint8_t(levels[n - 1][1]);
      BlueLevel[n] = uint8_t(levels[n - 1][2]);
    }
    StartColourCycle();
  }
  // written[f][n]: register n as frame f (from 1) wrote it.
  std::vector<std::array<Rgb6, 6>> Cycle(int frames) {
    std::vector<std::array<Rgb6, 6>> written(1);
    for (int f = 1; f <= frames; ++f) {
      CycleColours();
      std::array<Rgb6, 6> registers{};
      for (int n = 1; n <= 5; ++n) registers[n] = RegisterColour(n);
      written.push_back(registers);
    }
    return written;
  }
};

const std::array<Rgb6, 3> kAfterFadeIn = {{{21, 31, 63}, {15, 21, 63}, {31, 15, 31}}};
const std::array<Rgb6, 3> kAfterCutFadeIn = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}}};

TEST_F(CycleTest, FirstFourFramesAfterACompleteFadeIn) {
  StartFrom(kAfterFadeIn);
  const Rgb6 expected[5][6] = {
      {},
      {{}, {21, 31, 63}, {15, 21, 63}, {31, 15, 31}, {0, 0, 0}, {0, 35, 0}},
      {{}, {20, 32, 62}, {14, 22, 62}, {32, 16, 30}, {0, 0, 0}, {0, 36, 0}},
      {{}, {19, 33, 61}, {13, 21, 61}, {33, 17, 29}, {0, 0, 0}, {0, 37, 0}},
      {{}, {20, 32, 60}, {12, 20, 60}, {34, 18, 28}, {1, 1, 1}, {1, 38, 1}},
  };
  const auto written = Cycle(4);
  for (int f = 1; f <= 4; ++f) {
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(written[f][n], expected[f][n]) << f << ":" << n;
  }
}

TEST_F(CycleTest, LevelsTurnOneStepBeyondTheirBounds) {
  StartFrom(kAfterFadeIn);
  const auto written = Cycle(200);
  auto series = [&](int n, int component, int from, int count) {
    std::vector<int> values;
    for (int f = from; f < from + count; ++f) values.push_back(written[f][n][component]);
    return values;
  };
  EXPECT_EQ(series(1, 0, 1, 9), (std::vector<int>{21, 20, 19, 20, 21, 22, 21, 20, 19}));
  EXPECT_EQ(series(1, 1, 1, 5), (std::vector<int>{31, 32, 33, 32, 31}));
  EXPECT_EQ(series(1, 2, 1, 3), (std::vector<int>{63, 62, 61}));  // above 62: down at once
  // Green 3 from 15, below its band: up to 31, then down to 19 and up again.
  EXPECT_EQ(series(3, 1, 17, 3), (std::vector<int>{31, 30, 29}));
  EXPECT_EQ(series(3, 1, 28, 3), (std::vector<int>{20, 19, 20}));
  // Entry 4 moves every third frame: 1 from frame 4, 30 in frame 91; green then alternates.
  EXPECT_EQ(series(4, 0, 3, 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(series(4, 1, 88, 12),
            (std::vector<int>{29, 29, 29, 30, 30, 30, 29, 29, 29, 30, 30, 30}));
  EXPECT_EQ(written[90][4][0], 29);
  EXPECT_EQ(written[91][4][0], 30);
  EXPECT_EQ(written[129][4][0], 42);
  EXPECT_EQ(written[130][4][0], 43);
  EXPECT_EQ(written[133][4][0], 42);
  EXPECT_EQ(written[130][4][2], 43);
  for (int f = 1; f <= 200; ++f) {
    const Rgb6 r3 = written[f][3], r4 = written[f][4], r5 = written[f][5];
    ASSERT_EQ(r5, (Rgb6{r4[0], r3[1] + 20, r4[2]})) << f;
  }
}

// Whatever the start, every component climbs into its band B - 1 .. H + 1 and stays there.
TEST_F(CycleTest, EveryLevelSettlesInItsBand) {
  const struct {
    int n, component, low, high;
  } bands[] = {
      {1, 0, 19, 22}, {1, 1, 9, 33},  {1, 2, 11, 63}, {2, 0, 9, 16},
      {2, 1, 9, 22},  {2, 2, 9, 63},  {3, 0, 19, 52}, {3, 1, 19, 31},
      {3, 2, 19, 34}, {4, 0, 29, 43}, {4, 1, 29, 30}, {4, 2, 29, 43},
  };
  for (const auto& start : {kAfterFadeIn, kAfterCutFadeIn}) {
    PowerOn("");
    SetGraphicsMode();
    StartFrom(start);
    const auto written = Cycle(3000);
    for (const auto& band : bands) {
      int low = 64, high = -1;
      for (int f = 1; f <= 3000; ++f) {
        const int v = written[f][band.n][band.component];
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 63);
        if (f > 200) low = std::min(low, v), high = std::max(high, v);
      }
      EXPECT_EQ(low, band.low) << band.n << ":" << band.component;
      EXPECT_EQ(high, band.high) << band.n << ":" << band.component;
    }
  }
}

}  // namespace
