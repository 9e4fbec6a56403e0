// Rows of colour indices painted into a 32-bit surface: the wide form against the plain one
// and against the picture itself, at every scale and at surface widths that cut the row
// anywhere, over frames that change indices, colours or both.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "host/window/row_painter.h"
#include "pc/machine.h"

namespace {

constexpr int kWidth = pc::kScreenWidth;
constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr int kGuard = 5;  // pixels right of the painted part, and one line below it

// One row's surface lines, with a guard around them that nothing may paint. Aligned, the
// lines start on 64 bytes, as the wide form needs to write past the cache; else 4 bytes on.
struct Surface {
  Surface(int scale, int columns, bool aligned)
      : scale(scale),
        columns(columns),
        width((columns * scale + kGuard + 15) / 16 * 16 + (aligned ? 0 : 1)),
        storage(size_t(width) * size_t(scale + 1) + 32, kUntouched),
        first((16 - reinterpret_cast<uintptr_t>(storage.data()) / 4 % 16) % 16 + (aligned ? 0 : 1)),
        shown(kWidth, 0),
        blocks(kPaintBlocksPerRow, 1) {}
  PaintTarget Target() {
    return {reinterpret_cast<uint8_t*>(storage.data() + first), width * 4, scale, columns};
  }
  ShownRow Shown() { return {shown.data(), blocks.data()}; }
  std::vector<uint32_t> Pixels() const {
    return {storage.begin() + long(first), storage.begin() + long(first + width * (scale + 1))};
  }
  int scale, columns, width;
  std::vector<uint32_t> storage;
  size_t first;
  std::vector<uint8_t> shown;
  std::vector<uint16_t> blocks;
};

struct Case {
  int scale, columns;
  bool aligned;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << "scale " << c.scale << ", " << c.columns << " columns" << (c.aligned ? ", aligned" : "");
}

class RowPainter : public ::testing::TestWithParam<Case> {};

TEST_P(RowPainter, WideAndPlainPaintTheRowAsItShows) {
  if (!PaintRowIsWide()) GTEST_SKIP() << "no byte shuffles on this processor";
  const auto [scale, columns, aligned] = GetParam();
  Surface wide(scale, columns, aligned), plain(scale, columns, aligned);
  std::mt19937 random(uint32_t(scale * 1000 + columns));
  std::vector<uint8_t> row(kWidth, 0);
  std::array<uint32_t, 16> pixels{};
  for (int frame = 0; frame < 12; ++frame) {
    uint16_t changed = 0;
    if (frame == 0) {
      changed = 0xFFFF;  // a new surface: every colour is new
    } else if (frame % 3 != 1) {
      // Some colours change, the others stay (every third frame: the same row, colours only).
      for (int i = 0; i < 16; ++i) {
        if (random() % 3 == 0) {
          pixels[size_t(i)] = random();
          changed |= uint16_t(1u << i);
        }
      }
    }
    const bool may_differ = frame % 3 != 2 && frame > 0;
    if (may_differ) {
      // A few runs of indices over a background of 0, every index among them, some with high
      // bits that do not count.
      for (int run = 0; run < 6; ++run) {
        const int at = int(random() % kWidth), length = int(random() % 40);
        for (int x = at; x < std::min(kWidth, at + length); ++x) row[size_t(x)] = uint8_t(random());
      }
      for (int i = 0; i < 16; ++i) row[size_t(random() % kWidth)] = uint8_t(i);
      if (frame == 4) std::fill(row.begin(), row.end(), 0);
    }
    const FrameColours colours(pixels, changed);
    const RowPaint a = PaintRow(row.data(), may_differ, wide.Shown(), colours, wide.Target());
    const RowPaint b =
        PaintRowPlain(row.data(), may_differ, plain.Shown(), colours, plain.Target());
    ASSERT_EQ(a.indices, b.indices) << "frame " << frame;
    ASSERT_EQ(a.painted, b.painted) << "frame " << frame;
    ASSERT_EQ(wide.shown, plain.shown) << "frame " << frame;
    ASSERT_EQ(wide.blocks, plain.blocks) << "frame " << frame;
    const std::vector<uint32_t> painted = wide.Pixels();
    ASSERT_EQ(painted, plain.Pixels()) << "frame " << frame;

    uint16_t indices = 0;
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(wide.shown[size_t(x)], row[size_t(x)] & 0x0F);
      indices |= uint16_t(1u << (row[size_t(x)] & 0x0F));
    }
    EXPECT_EQ(a.indices, indices);
    for (int l = 0; l <= scale; ++l) {
      for (int p = 0; p < wide.width; ++p) {
        const bool inside = l < scale && p < columns * scale;
        const uint32_t expected = inside ? pixels[row[size_t(p / scale)] & 0x0F] : kUntouched;
        ASSERT_EQ(painted[size_t(l * wide.width + p)], expected)
            << "frame " << frame << ", line " << l << ", pixel " << p;
      }
    }
  }
}

std::vector<Case> EveryScaleAndSomeWidths() {
  std::vector<Case> cases;
  for (int scale = 1; scale <= 16; ++scale) {
    for (const int columns : {640, 639, 625, 333, 17, 16, 1, 0}) {
      for (const bool aligned : {true, false}) cases.push_back({scale, columns, aligned});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryScale, RowPainter, ::testing::ValuesIn(EveryScaleAndSomeWidths()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return "scale" + std::to_string(info.param.scale) + "_columns" +
                                  std::to_string(info.param.columns) +
                                  (info.param.aligned ? "_aligned" : "");
                         });

// Nothing changed: nothing is painted, and the row's indices are still told.
TEST(RowPainterAlone, AnUnchangedRowPaintsNothing) {
  Surface surface(2, kWidth, true);
  std::vector<uint8_t> row(kWidth, 0);
  row[100] = 7;
  std::array<uint32_t, 16> pixels{};
  pixels[7] = 0x00FF00FF;
  PaintRow(row.data(), true, surface.Shown(), FrameColours(pixels, 0xFFFF), surface.Target());
  const std::vector<uint32_t> before = surface.Pixels();
  const RowPaint again =
      PaintRow(row.data(), true, surface.Shown(), FrameColours(pixels, 0), surface.Target());
  EXPECT_FALSE(again.painted);
  EXPECT_EQ(again.indices, 0x0081);
  EXPECT_EQ(surface.Pixels(), before);
}

}  // namespace
