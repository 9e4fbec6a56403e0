// The dot strip scaled to the terminal's cells: whole blocks of terminal pixels per screen
// pixel, evenly spread, and no lit dot lost where the cells are smaller than the screen's.
#include "host/terminal_image/strip_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = pc::kScreenWidth;

std::vector<uint8_t> Screen() {
  return std::vector<uint8_t>(size_t(kWidth) * pc::kScreenHeight);
}

// Random colour indices over the whole screen.
std::vector<uint8_t> NoiseScreen() {
  std::vector<uint8_t> screen = Screen();
  std::mt19937 random(5);
  for (uint8_t& pixel : screen) pixel = uint8_t(random() % 16);
  return screen;
}

TEST(StripImage, CellsOfTheScreensSizeCopyTheStripAndWholeMultiplesRepeatEachPixel) {
  const std::vector<uint8_t> screen = NoiseScreen();
  for (int factor : {1, 2, 3}) {
    SCOPED_TRACE(factor);
    std::vector<uint8_t> image;
    StripScaler({8 * factor, 16 * factor}).Scale(screen.data(), image);
    const int width = kWidth * factor;
    ASSERT_EQ(image.size(), size_t(width) * kStripHeight * factor);
    for (int y = 0; y < kStripHeight * factor; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(image[size_t(y) * width + x],
                  screen[size_t(kStripTop + y / factor) * kWidth + x / factor])
            << x << "," << y;
      }
    }
  }
}

// The lengths of the runs of equal pixels along a line of `count` pixels `step` apart.
std::vector<int> Runs(const uint8_t* first, int count, int step) {
  std::vector<int> runs = {1};
  for (int i = 1; i < count; ++i) {
    if (first[i * step] == first[(i - 1) * step]) {
      ++runs.back();
    } else {
      runs.push_back(1);
    }
  }
  return runs;
}

// Each of `source` pixels became a run of floor or ceil of target / source, and the runs are
// spread evenly: run k ends within one pixel of where (k + 1) * target / source falls.
void ExpectEvenBlocks(const std::vector<int>& runs, int source, int target) {
  ASSERT_EQ(runs.size(), size_t(source));
  int end = 0;
  for (int k = 0; k < source; ++k) {
    EXPECT_TRUE(runs[k] == target / source || runs[k] == (target + source - 1) / source)
        << "block " << k << " is " << runs[k];
    end += runs[k];
    EXPECT_LE(std::abs(end * source - (k + 1) * target), source) << "block " << k;
  }
}

TEST(StripImage, UnevenCellsGiveEachScreenPixelABlockOfTheRatioRoundedEitherWayEvenlySpread) {
  // Stripes one screen pixel wide (columns) and high (rows), so that each block is a run.
  std::vector<uint8_t> columns = Screen(), rows = Screen();
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      columns[size_t(y) * kWidth + x] = uint8_t(x % 2 ? 15 : 0);
      rows[size_t(y) * kWidth + x] = uint8_t(y % 2 ? 0 : 7);
    }
  }
  for (CellPixels cell : {CellPixels{9, 18}, CellPixels{8, 17}, CellPixels{10, 19},
                          CellPixels{16, 32}, CellPixels{8, 16}, CellPixels{15, 31}}) {
    SCOPED_TRACE(testing::Message() << cell.width << "x" << cell.height);
    const StripScaler scaler(cell);
    const int width = scaler.Width(), height = scaler.Height();
    EXPECT_EQ(width, 80 * cell.width);
    EXPECT_EQ(height, 9 * cell.height);
    std::vector<uint8_t> image;
    scaler.Scale(columns.data(), image);
    ASSERT_EQ(image.size(), size_t(width) * height);
    for (int y : {0, height / 2, height - 1}) {
      ExpectEvenBlocks(Runs(&image[size_t(y) * width], width, 1), kWidth, width);
    }
    scaler.Scale(rows.data(), image);
    for (int x : {0, width / 2, width - 1}) {
      ExpectEvenBlocks(Runs(&image[x], height, width), kStripHeight, height);
    }
  }
}

// Terminal pixels a screen pixel may become along an axis: one where the axis shrinks.
int MostBlock(int source, int target) {
  return std::max(1, (target + source - 1) / source);
}

TEST(StripImage, ShrinkingKeepsEveryLoneDotWhereverItIs) {
  struct Dot {
    int x, y;
  };
  const Dot dots[] = {{0, kStripTop}, {639, 479}, {320, 400}, {1, kStripTop + 1}, {638, 478},
                      {3, 350},       {4, 351},   {5, 352},   {6, 353},           {7, 354}};
  // Smaller both ways, and smaller one way only.
  for (CellPixels cell : {CellPixels{6, 13}, CellPixels{7, 15}, CellPixels{5, 10},
                          CellPixels{6, 18}, CellPixels{10, 12}}) {
    const StripScaler scaler(cell);
    const int block_width = MostBlock(kWidth, scaler.Width());
    const int block_height = MostBlock(kStripHeight, scaler.Height());
    for (const Dot& dot : dots) {
      SCOPED_TRACE(testing::Message()
                   << cell.width << "x" << cell.height << " dot at " << dot.x << "," << dot.y);
      std::vector<uint8_t> screen = Screen();
      screen[size_t(dot.y) * kWidth + dot.x] = 9;
      screen[size_t(kStripTop - 1) * kWidth + dot.x] = 15;  // above the strip: not in it
      std::vector<uint8_t> image;
      scaler.Scale(screen.data(), image);
      // The dot shows, at its place scaled (give or take the rounding), as one terminal pixel
      // along an axis that shrinks.
      int lit = 0;
      for (int y = 0; y < scaler.Height(); ++y) {
        for (int x = 0; x < scaler.Width(); ++x) {
          const uint8_t pixel = image[size_t(y) * scaler.Width() + x];
          if (pixel == 0) continue;
          ++lit;
          EXPECT_EQ(pixel, 9);
          EXPECT_NEAR(x, dot.x * scaler.Width() / kWidth, block_width);
          EXPECT_NEAR(y, (dot.y - kStripTop) * scaler.Height() / kStripHeight, block_height);
        }
      }
      EXPECT_GE(lit, 1);
      EXPECT_LE(lit, block_width * block_height);
    }
  }
}

TEST(StripImage, ShrinkingTakesTheHighestIndexOfThePixelsCovered) {
  std::vector<uint8_t> screen = Screen();
  // Two neighbours that a 4-pixel-wide cell (half the screen's) puts in one terminal pixel.
  screen[size_t(kStripTop) * kWidth + 10] = 12;
  screen[size_t(kStripTop) * kWidth + 11] = 3;
  std::vector<uint8_t> image;
  StripScaler({4, 8}).Scale(screen.data(), image);
  EXPECT_EQ(image[5], 12);
}

// A cell the scaler cannot hold is taken at the nearest it can: sides from 1 to the largest
// cell's, so that no size makes the image larger than the largest cell's.
TEST(StripImage, CellsOutsideOneToTheLargestAreTakenAtTheNearest) {
  const struct {
    CellPixels cell, taken;
  } cases[] = {
      {{65535, 65535}, kLargestCell},
      {{kLargestCell.width + 1, 16}, {kLargestCell.width, 16}},
      {{8, kLargestCell.height + 1}, {8, kLargestCell.height}},
      {{0, 0}, {1, 1}},
      {{-8, -16}, {1, 1}},
      {{2147483647, -2147483647 - 1}, {kLargestCell.width, 1}},
  };
  const std::vector<uint8_t> screen = NoiseScreen();
  for (const auto& c : cases) {
    const StripScaler scaler(c.cell);
    EXPECT_EQ(scaler.Width(), pc::kTextColumns * c.taken.width) << c.cell.width;
    EXPECT_EQ(scaler.Height(), kStripRows * c.taken.height) << c.cell.height;
    std::vector<uint8_t> image, expected;
    scaler.Scale(screen.data(), image);
    StripScaler(c.taken).Scale(screen.data(), expected);
    EXPECT_EQ(image, expected) << c.cell.width << " x " << c.cell.height;
  }
}

}  // namespace
