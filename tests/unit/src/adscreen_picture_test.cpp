// The advertisement picture: its style rules, the asset it is made from, and the build-time
// generator's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "pc/cp437.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

constexpr uint8_t kHeart = 0x03, kDiamond = 0x04, kSpade = 0x06, kMiddleDot = 0xFA;

uint8_t At(int row, int column) {
  return AdScreen[row * kAdScreenColumns + column][0];
}

bool IsBoxDrawing(uint8_t c) {
  return c == 0xB3 || c == 0xBF || c == 0xC0 || c == 0xC1 || c == 0xC2 || c == 0xC3 || c == 0xC4 ||
         c == 0xD9 || c == 0xDA;
}

bool IsSuit(uint8_t c) {
  return c >= 0x03 && c <= 0x06;
}

// The first and last non-blank columns of a row.
std::pair<int, int> Extent(int row) {
  int first = kAdScreenColumns, last = -1;
  for (int column = 0; column < kAdScreenColumns; ++column) {
    if (At(row, column) != ' ') first = std::min(first, column), last = column;
  }
  return {first, last};
}

TEST(AdScreenPicture, UsesOnlyTheListedGlyphsWithBlankEdges) {
  const std::string punctuation = " &()+,./:";
  for (int row = 0; row < kAdScreenRows; ++row) {
    EXPECT_EQ(At(row, 0), ' ') << row;
    EXPECT_EQ(At(row, 79), ' ') << row;
    for (int column = 0; column < kAdScreenColumns; ++column) {
      const uint8_t c = At(row, column);
      EXPECT_TRUE(std::isalnum(c) || punctuation.find(char(c)) != std::string::npos || IsSuit(c) ||
                  c == kMiddleDot || IsBoxDrawing(c))
          << row << ", " << column << ": " << int(c);
      EXPECT_EQ(AdScreen[row * kAdScreenColumns + column][1], 0x0F);
    }
  }
}

TEST(AdScreenPicture, LogoOfBoxDrawingInRows0To8FromColumn6To72) {
  int first = kAdScreenColumns, last = -1;
  for (int row = 0; row <= 8; ++row) {
    for (int column = 0; column < kAdScreenColumns; ++column) {
      const uint8_t c = At(row, column);
      if (c == ' ' || (row == 8 && column == 39)) continue;
      EXPECT_TRUE(IsBoxDrawing(c)) << row << ", " << column;
      first = std::min(first, column), last = std::max(last, column);
    }
  }
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 72);
  // Row 8: the logo's left part ends beside the suit in column 39.
  EXPECT_EQ(Extent(8), std::make_pair(6, 39));
  EXPECT_TRUE(IsBoxDrawing(At(8, 37)));
  EXPECT_EQ(At(8, 38), ' ');
}

TEST(AdScreenPicture, RowsBelowTheLogoAreCentredOnColumn39) {
  for (int row = 8; row <= 20; ++row) {
    const auto [first, last] = Extent(row);
    if (row > 8) {
      EXPECT_EQ(first + last, 78) << row;  // left margin one narrower than right
    }
    if (row == 8 || row == 13 || row == 14 || row == 19) {
      EXPECT_TRUE(IsSuit(At(row, 39))) << row;
      if (row != 8) {
        EXPECT_EQ(first, last) << row;
      }
    }
  }
}

TEST(AdScreenPicture, TextLinesStaffEntriesAndTelephoneNumbers) {
  const uint8_t suits[] = {kHeart, kDiamond, kDiamond, kSpade};  // rows 9 to 12
  for (int row = 9; row <= 12; ++row) {
    const auto [first, last] = Extent(row);
    EXPECT_EQ(At(row, first), suits[row - 9]) << row;
    EXPECT_EQ(At(row, last), suits[row - 9]) << row;
  }
  EXPECT_NE(std::count(&AdScreen[9 * 80][0], &AdScreen[10 * 80][0], kMiddleDot), 0);
  // Each staff entry: two rows closed by the four corners, a role and a name between
  // diamonds joined by a middle dot.
  for (int top : {15, 17}) {
    const auto [first, last] = Extent(top);
    EXPECT_EQ(Extent(top + 1), Extent(top)) << top;
    EXPECT_EQ(At(top, first), 0xDA) << top;
    EXPECT_EQ(At(top, last), 0xBF) << top;
    EXPECT_EQ(At(top + 1, first), 0xC0) << top;
    EXPECT_EQ(At(top + 1, last), 0xD9) << top;
    std::string entry;
    for (int row = top; row <= top + 1; ++row) {
      for (int column = first; column <= last; ++column) entry += char(At(row, column));
    }
    const size_t open = entry.find(char(kDiamond)), close = entry.rfind(char(kDiamond));
    ASSERT_NE(open, close) << top;
    EXPECT_NE(entry.substr(open, close - open).find(char(kMiddleDot)), std::string::npos);
  }
  // Row 20: one number twice, each copy between hearts.
  std::string row20;
  for (int column = 0; column < kAdScreenColumns; ++column) row20 += char(At(20, column));
  std::vector<size_t> hearts;
  for (size_t i = 0; i < row20.size(); ++i) {
    if (row20[i] == char(kHeart)) hearts.push_back(i);
  }
  ASSERT_EQ(hearts.size(), 4u);
  const std::string first = row20.substr(hearts[0], hearts[1] - hearts[0]);
  EXPECT_EQ(row20.substr(hearts[2], hearts[3] - hearts[2]), first);
  EXPECT_NE(first.find_first_of("0123456789"), std::string::npos);
}

// The table is the checked-in picture, character for character.
TEST(AdScreenPicture, TableHoldsTheAssetFile) {
  const std::string text = ReadFile(std::string(ADINTRO_SOURCE_DIR) + "/assets/adscreen.txt");
  std::string_view rest = text;
  for (int row = 0; row < kAdScreenRows; ++row) {
    for (int column = 0; column < kAdScreenColumns; ++column) {
      char32_t c;
      const int length = pc::DecodeUtf8(rest, c);
      ASSERT_GT(length, 0);
      rest.remove_prefix(size_t(length));
      ASSERT_EQ(At(row, column), pc::UnicodeToCp437(c)) << row << ", " << column;
    }
    ASSERT_EQ(rest.substr(0, 1), "\n");
    rest.remove_prefix(1);
  }
  EXPECT_TRUE(rest.empty());
}

std::string GeneratorPath() {
  return ADINTRO_MAKE_ADSCREEN_BINARY;
}

TEST(AdScreenGenerator, RefusesAPictureItCannotPrintAndNamesThePlace) {
  const std::string blank(80, ' ');
  const struct {
    int row;
    std::string line;  // replaces that row of a blank picture
    std::string message;
  } cases[] = {
      {2, std::string(79, ' '), ":3: 79 characters; every line must have 80"},
      {2, blank + " ", ":3: 81 characters"},
      {4, "  \u20AC" + std::string(77, ' '), ":5:3: U+20AC has no code page 437 code"},
      {0, "\u2022" + std::string(79, ' '), ":1:1: U+2022 is CP437 07h, which the teletype acts"},
      {0, " \u25D8" + std::string(78, ' '), ":1:2: U+25D8 is CP437 08h"},
      {0, " \u25D9" + std::string(78, ' '), ":1:2: U+25D9 is CP437 0Ah"},
      {20, std::string(79, ' ') + "\u266A", ":21:80: U+266A is CP437 0Dh"},
      {9, " !" + std::string(78, ' '), ":10:2: U+0021 (CP437 21h) is not one of the picture's"},
      {9, " \u2550" + std::string(78, ' '), ":10:2: U+2550 (CP437 CDh) is not one of the"},
      {9, " \u253C" + std::string(78, ' '), ":10:2: U+253C (CP437 C5h) is not one of the"},
      {3, blank + "\r", ":4:81: carriage return"},
  };
  const std::string dir = ::testing::TempDir();
  const std::string output = dir + "/adscreen_generated.cpp";
  for (const auto& c : cases) {
    std::string picture;
    for (int row = 0; row < kAdScreenRows; ++row) picture += (row == c.row ? c.line : blank) + "\n";
    const std::string input = dir + "/adscreen_bad.txt";
    std::ofstream(input, std::ios::binary) << picture;
    std::filesystem::remove(output);
    const ProcessResult run = RunProcess({GeneratorPath(), input, output});
    EXPECT_EQ(run.exit_code, 1) << c.message;
    EXPECT_NE(run.standard_error.find(input + c.message), std::string::npos) << run.standard_error;
    EXPECT_FALSE(std::filesystem::exists(output)) << c.message;
  }
  // A picture of 20 lines, and then a good one.
  std::string picture;
  for (int row = 0; row < 20; ++row) picture += blank + "\n";
  const std::string input = dir + "/adscreen_short.txt";
  std::ofstream(input, std::ios::binary) << picture;
  ProcessResult run = RunProcess({GeneratorPath(), input, output});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.standard_error.find(": 20 lines; the picture must have 21"), std::string::npos);
  std::ofstream(input, std::ios::binary)
      << picture << "      \u2502\u2500\u00B7\u2660Ab9:" + std::string(66, ' ') + "\n";
  run = RunProcess({GeneratorPath(), input, output});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_NE(ReadFile(output).find("{0xB3, 0x0F}, {0xC4, 0x0F}, {0xFA, 0x0F}, {0x06, 0x0F}"),
            std::string::npos);
}

}  // namespace
