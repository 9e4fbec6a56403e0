// The one UTF-8 decoder of the tree (pc/cp437.h), which the terminal's keys, the page's keys,
// the window's text input and the quoting of messages all read with.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"

namespace {

TEST(Utf8, DecodesValidSequencesAndTellsCutOffFromMalformed) {
  const struct {
    std::string text;
    int length;  // 0: incomplete, -1: malformed
    char32_t code_point;
  } cases[] = {
      {"a", 1, 'a'},
      {std::string("\0", 1), 1, 0},
      {"\x7f", 1, 0x7F},
      {"\xc2\x80", 2, 0x80},  // the smallest two-byte form
      {"\xdf\xbf", 2, 0x7FF},
      {"\xe0\xa0\x80", 3, 0x800},   // the smallest three-byte form
      {"\xed\x9f\xbf", 3, 0xD7FF},  // just below the surrogates
      {"\xee\x80\x80", 3, 0xE000},  // just above them
      {"\xf0\x90\x80\x80", 4, 0x10000},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},  // the largest code point
      {"\xc3\xa9z", 2, 0xE9},             // only the first character
      {"", 0, 0},
      {"\xc3", 0, 0},  // cut off
      {"\xe2\x96", 0, 0},
      {"\xf0\x9f\x98", 0, 0},
      {"\x80", -1, 0},      // a continuation byte alone
      {"\xc0\xaf", -1, 0},  // overlong '/'
      {"\xc1\xbf", -1, 0},
      {"\xe0\x9f\xbf", -1, 0},      // overlong three-byte form
      {"\xf0\x8f\xbf\xbf", -1, 0},  // overlong four-byte form
      {"\xed\xa0\x80", -1, 0},      // a surrogate
      {"\xed\xbf\xbf", -1, 0},
      {"\xf4\x90\x80\x80", -1, 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", -1, 0},
      {"\xff", -1, 0},
      {"\xc3(", -1, 0},  // a lead byte without its continuation
      {"\xe2\x96(", -1, 0},
  };
  for (const auto& c : cases) {
    char32_t code_point = 0;
    const int length = pc::DecodeUtf8(c.text, code_point);
    EXPECT_EQ(length, c.length) << testing::PrintToString(c.text);
    if (length > 0) {
      EXPECT_EQ(uint32_t(code_point), uint32_t(c.code_point)) << testing::PrintToString(c.text);
    }
  }
}

// A broken sequence's length is that of the bytes that began it validly, the part a reader
// shows as one U+FFFD; a form that no later byte can make valid is malformed at once.
TEST(Utf8, TellsTheLengthOfABrokenSequence) {
  const struct {
    std::string text;
    int result;
    size_t broken;
  } cases[] = {
      {"", 0, 0},
      {"\xc3", 0, 1},  // cut off by the end, still able to become valid
      {"\xf0\x9f\x98", 0, 3},
      {"\x80", -1, 1},  // a continuation byte alone
      {"\xff", -1, 1},
      {"\xc0\xaf", -1, 1},  // overlong: no second byte makes C0 valid
      {"\xe0\x80", -1, 1},  // overlong three-byte form, known before its end
      {"\xed\xa0", -1, 1},  // a surrogate, likewise
      {"\xf4\x90", -1, 1},  // past U+10FFFF
      {"\xc3(", -1, 1},
      {"\xe2\x96(", -1, 2},  // broken off after two bytes
      {"\xf0\x9f\x98(", -1, 3},
  };
  for (const auto& c : cases) {
    char32_t code_point = 0;
    size_t broken = 99;
    EXPECT_EQ(pc::DecodeUtf8(c.text, code_point, &broken), c.result)
        << testing::PrintToString(c.text);
    EXPECT_EQ(broken, c.broken) << testing::PrintToString(c.text);
  }
}

// What AppendUtf8 writes reads back as the same code point, at every length's edges.
TEST(Utf8, AppendedCodePointsDecodeToThemselves) {
  for (const char32_t c :
       {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    pc::AppendUtf8(text, c);
    char32_t decoded = 0;
    EXPECT_EQ(pc::DecodeUtf8(text, decoded), int(text.size())) << uint32_t(c);
    EXPECT_EQ(uint32_t(decoded), uint32_t(c));
  }
}

}  // namespace
