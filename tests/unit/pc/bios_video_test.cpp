// BIOS video: the mode set, the dot and the teletype, in mode 12h and in text mode.
#include <array>
#include <string>

#include "pc/font.h"
#include "tests/support/pc_fixture.h"

namespace {

using BiosVideoTest = PcTest;

TEST_F(BiosVideoTest, ModeSetClearsHomesAndLoadsTheStandardTables) {
  SetMode(0x12);
  WriteDot(100, 100, 15);
  Teletype("xyz", 2);
  WriteDac(1, 0, 0, 0);
  WriteDac(63, 0, 0, 0);
  SetMode(0x12);
  const pc::DisplayView v = pc::Display();
  EXPECT_EQ(v.mode, pc::VideoMode::kGraphics12h);
  for (int i = 0; i < pc::kScreenWidth * pc::kScreenHeight; ++i) ASSERT_EQ(v.pixels[i], 0) << i;
  EXPECT_EQ(v.cursor_row, 0);
  EXPECT_EQ(v.cursor_column, 0);
  // Colour i shows the register the attribute map names, from the 64-colour table.
  const std::array<pc::Rgb, 16> expected = {{{0, 0, 0},
                                             {0, 0, 170},
                                             {0, 170, 0},
                                             {0, 170, 170},
                                             {170, 0, 0},
                                             {170, 0, 170},
                                             {170, 85, 0},
                                             {170, 170, 170},
                                             {85, 85, 85},
                                             {85, 85, 255},
                                             {85, 255, 85},
                                             {85, 255, 255},
                                             {255, 85, 85},
                                             {255, 85, 255},
                                             {255, 255, 85},
                                             {255, 255, 255}}};
  EXPECT_EQ(v.colours, expected);

  SetMode(0x03);
  const pc::DisplayView t = pc::Display();
  EXPECT_EQ(t.mode, pc::VideoMode::kText03h);
  for (int i = 0; i < pc::kTextColumns * pc::kTextRows; ++i) {
    ASSERT_EQ(t.text[2 * i], ' ');
    ASSERT_EQ(t.text[2 * i + 1], 0x07);
  }
  EXPECT_EQ(t.colours, expected);
}

TEST_F(BiosVideoTest, WriteDotSetsOrExclusiveOrsAndIgnoresOffScreen) {
  SetMode(0x12);
  WriteDot(639, 479, 0x1C);  // low 4 bits only
  EXPECT_EQ(Pixel(639, 479), 0x0C);
  WriteDot(639, 479, 0x86);  // bit 7: exclusive or
  EXPECT_EQ(Pixel(639, 479), 0x0A);
  const uint64_t generation = pc::Display().pixel_generation;
  WriteDot(640, 0, 15);
  WriteDot(0, 480, 15);
  WriteDot(65535, 65535, 15);
  EXPECT_EQ(pc::Display().pixel_generation, generation);
}

TEST_F(BiosVideoTest, TeletypeDrawsTheWholeCellAtTheCursor) {
  SetMode(0x12);
  // A pixel inside the cell that the glyph leaves unlit is cleared to 0.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) WriteDot(uint16_t(8 + x), uint16_t(y), 9);
  Teletype("AB", 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = pc::kFont8x16[uint8_t('B')][y] & (0x80 >> x);
      ASSERT_EQ(Pixel(8 + x, y), lit ? 3 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(pc::Display().cursor_column, 2);
}

TEST_F(BiosVideoTest, TeletypeWrapsAfterColumn79AndScrollsPastTheLastRow) {
  SetMode(0x12);
  Teletype(std::string(80, '\xDB'), 1);  // full blocks
  EXPECT_EQ(pc::Display().cursor_row, 1);
  EXPECT_EQ(pc::Display().cursor_column, 0);
  EXPECT_NE(Pixel(79 * 8 + 3, 8), 0);  // the last cell of row 0 is drawn

  // 28 line feeds reach row 29; one more scrolls row 0 away.
  Teletype(std::string(28, '\n'), 1);
  EXPECT_EQ(pc::Display().cursor_row, 29);
  EXPECT_NE(Pixel(3, 8), 0);
  Teletype("\n", 1);
  EXPECT_EQ(pc::Display().cursor_row, 29);
  EXPECT_EQ(Pixel(3, 8), 0);  // row 0 scrolled off, the new bottom row is clear
}

TEST_F(BiosVideoTest, TeletypeControlCharacters) {
  SetMode(0x12);
  const uint64_t generation = pc::Display().pixel_generation;
  Teletype("\b\a", 1);  // backspace at column 0, bell
  EXPECT_EQ(pc::Display().cursor_column, 0);
  EXPECT_EQ(pc::Display().pixel_generation, generation);  // nothing drawn
  Teletype("ab\b", 1);
  EXPECT_EQ(pc::Display().cursor_column, 1);
  Teletype("\r\n", 1);
  EXPECT_EQ(pc::Display().cursor_row, 1);
  EXPECT_EQ(pc::Display().cursor_column, 0);
  Teletype("", 1);
  EXPECT_EQ(pc::Display().cursor_column, 0);
}

TEST_F(BiosVideoTest, TextModeTeletypeStoresTheCharacterAndKeepsTheAttribute) {
  SetMode(0x03);
  Teletype("Hi", 0x4E);
  EXPECT_EQ(TextChar(0, 0), 'H');
  EXPECT_EQ(TextChar(0, 1), 'i');
  EXPECT_EQ(pc::Display().text[1], 0x07);
  EXPECT_EQ(pc::TextModeOutput(), "Hi");
  // Past row 24 the text screen scrolls.
  Teletype(std::string(25, '\n'), 7);
  EXPECT_EQ(pc::Display().cursor_row, 24);
  EXPECT_EQ(TextChar(0, 0), ' ');
}

}  // namespace
