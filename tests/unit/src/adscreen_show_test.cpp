// Printing the picture: every cell where it belongs, in a random colour 1 to 3 that depends
// only on the time of day.
#include <array>
#include <vector>

#include "adscreen/adscreen.h"
#include "tests/support/intro_fixture.h"
#include "pc/font.h"
#include "video/random.h"
#include "video/video.h"

namespace {

class ShowAdScreenTest : public IntroTest {
 protected:
  // In mode 12h: the colour of the cell's glyph, 0 when the cell shows no glyph pixel, or -1
  // when the cell is not the glyph in one colour on black.
  int CellColour(int row, int column, uint8_t character) {
    int colour = 0;
    for (int y = 0; y < pc::kCellHeight; ++y) {
      for (int x = 0; x < pc::kCellWidth; ++x) {
        const uint8_t p = Pixel(column * 8 + x, row * 16 + y);
        const bool ink = pc::kFont8x16[character][y] & (0x80 >> x);
        if (!ink && p != 0) return -1;
        if (ink && (p == 0 || (colour && p != colour))) return -1;
        if (ink) colour = p;
      }
    }
    return colour;
  }
  // The colours of the glyph cells, in table order.
  std::vector<int> ShowInGraphicsMode(pc::TimeOfDay time) {
    host_ = HeadlessHost();
    host_.SetStartTime(time);
    PowerOn("");
    SetGraphicsMode();
    ShowAdScreen();
    std::vector<int> colours;
    for (int cell = 0; cell < kAdScreenCells; ++cell) {
      const int row = cell / kAdScreenColumns, column = cell % kAdScreenColumns;
      const int colour = CellColour(row, column, AdScreen[cell][0]);
      EXPECT_NE(colour, -1) << row << ", " << column;
      if (colour) colours.push_back(colour);
    }
    return colours;
  }
};

TEST_F(ShowAdScreenTest, EveryCellInItsPlaceAboveTheStripInColours1To3) {
  const std::vector<int> colours = ShowInGraphicsMode({12, 34, 56, 78});
  EXPECT_GT(colours.size(), 400u);
  int count[4] = {};
  for (int c : colours) {
    ASSERT_TRUE(c >= 1 && c <= 3) << c;
    ++count[c];
  }
  for (int c = 1; c <= 3; ++c) {
    EXPECT_GT(count[c], int(colours.size()) * 28 / 100) << c;
    EXPECT_LT(count[c], int(colours.size()) * 39 / 100) << c;
  }
  for (int y = 336; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) ASSERT_EQ(Pixel(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(pc::Display().cursor_row, 21);
  EXPECT_EQ(pc::Display().cursor_column, 0);
}

// The generator is reseeded from the time of day at every call: earlier draws change nothing.
TEST_F(ShowAdScreenTest, TheColourPatternDependsOnlyOnTheTimeOfDay) {
  const std::vector<int> first = ShowInGraphicsMode({8, 0, 0, 0});
  for (int i = 0; i < 7; ++i) RandomBelow(3);
  SetGraphicsMode();
  ShowAdScreen();
  std::vector<int> again;
  for (int cell = 0; cell < kAdScreenCells; ++cell) {
    const int colour = CellColour(cell / 80, cell % 80, AdScreen[cell][0]);
    if (colour) again.push_back(colour);
  }
  EXPECT_EQ(again, first);
  EXPECT_EQ(ShowInGraphicsMode({8, 0, 0, 0}), first);
  EXPECT_NE(ShowInGraphicsMode({8, 0, 0, 1}), first);
}

TEST_F(ShowAdScreenTest, InTextModeThePictureFillsRows0To20) {
  SetTextMode();
  ShowAdScreen();
  const pc::DisplayView v = pc::Display();
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t expected = row < kAdScreenRows ? AdScreen[row * 80 + column][0] : ' ';
      ASSERT_EQ(TextChar(row, column), expected) << row << ", " << column;
      ASSERT_EQ(v.text[(row * 80 + column) * 2 + 1], 0x07) << row << ", " << column;
    }
  }
  EXPECT_EQ(v.cursor_row, 21);
  EXPECT_EQ(v.cursor_column, 0);
}

}  // namespace
