// A user's value shown in a message: no byte of it reaches the terminal as a control.
#include "host/common/message_quote.h"

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

TEST(MessageQuote, ControlsAndInvalidUtf8BecomeEscapesAndTheRestPasses) {
  const struct {
    std::string value, quoted;
  } cases[] = {
      {"", ""},
      {"4", "4"},
      {"a b/c.gif", "a b/c.gif"},
      {"1:M\nadintro-capture: fake", "1:M\\nadintro-capture: fake"},
      {"\x1b]0;pwned\a\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
      {"tab\there\rcr", "tab\\there\\rcr"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"gr\xc3\xbc\xc3\x9f \xe2\x94\x80 \xf0\x9f\x98\x80",
       "gr\xc3\xbc\xc3\x9f \xe2\x94\x80 \xf0\x9f\x98\x80"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // C1 CSI in UTF-8
      {"\x9b"
       "31m",
       "\\x9b31m"},  // C1 CSI as a lone byte
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},                             // cut short at the end
      {"\xc3(", "\\xc3("},                           // a lead byte without its continuation
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      // The bidirectional controls, which reorder what follows; their neighbours pass.
      {"\xe2\x80\xaegif.exe", "\\u202egif.exe"},
      {"\xd8\x9c \xe2\x80\x8e \xe2\x80\x8f \xe2\x80\xaa \xe2\x81\xa6 \xe2\x81\xa9",
       "\\u061c \\u200e \\u200f \\u202a \\u2066 \\u2069"},
      {"\xe2\x80\x8d\xe2\x80\xa9\xe2\x81\xaa", "\xe2\x80\x8d\xe2\x80\xa9\xe2\x81\xaa"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteForMessage(c.value), c.quoted) << c.quoted;
}

// A long value is cut once its quoted form reaches kLongestQuote bytes, after a whole escape or
// character, and says how long it was; one just short enough stays whole.
TEST(MessageQuote, ALongValueIsCutToAReadableLength) {
  const std::string fits(kLongestQuote, 'a');
  EXPECT_EQ(QuoteForMessage(fits), fits);
  EXPECT_EQ(QuoteForMessage(fits + "b"),
            fits + "... (" + std::to_string(kLongestQuote + 1) + " bytes)");
  std::string escapes;
  for (size_t i = 0; i < kLongestQuote / 4; ++i) escapes += "\\x1b";
  EXPECT_EQ(QuoteForMessage(std::string(10240, '\x1b')), escapes + "... (10240 bytes)");
  // A character of three bytes that crosses the limit is shown whole, never cut.
  const std::string shown = std::string(kLongestQuote - 1, 'a') + "\xe2\x94\x80";
  EXPECT_EQ(QuoteForMessage(shown + "z"),
            shown + "... (" + std::to_string(shown.size() + 1) + " bytes)");
}

TEST(MessageQuote, NoControlByteSurvivesAnyInput) {
  // Every byte value in every position of a short string: the result is printable ASCII or
  // UTF-8 of printable characters only.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; b += 5) {
      const std::string value{char(a), char(b), 'x'};
      const std::string quoted = QuoteForMessage(value);
      for (size_t i = 0; i < quoted.size(); ++i) {
        const uint8_t c = uint8_t(quoted[i]);
        ASSERT_TRUE(c >= 0x20 && c != 0x7F) << a << " " << b;
        if (c == 0xC2) {
          ASSERT_GE(uint8_t(quoted[i + 1]), 0xA0) << a << " " << b;
        }
      }
    }
  }
}

TEST(MessageQuote, AdintroShowsABadHostSettingEscaped) {
  const ProcessResult run =
      RunProcess({"/usr/bin/env", "ADINTRO_HOST=\x1b]0;pwned\a\nadintro: fake", ADINTRO_BINARY});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_error,
            "adintro: ADINTRO_HOST must be window or terminal, not "
            "\"\\x1b]0;pwned\\x07\\nadintro: fake\"\n");
}

// A setting of 10 KB is named in one line of readable length, not echoed whole.
TEST(MessageQuote, AdintroShowsAHugeSettingShortened) {
  const ProcessResult run =
      RunProcess({"/usr/bin/env", "ADINTRO_HOST=" + std::string(10240, '\x1b'), ADINTRO_BINARY});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_LT(run.standard_error.size(), 2 * kLongestQuote) << run.standard_error;
  EXPECT_NE(run.standard_error.find("\\x1b\\x1b... (10240 bytes)\"\n"), std::string::npos)
      << run.standard_error;
}

// The reason a window did not open repeats DISPLAY, escaped on the path that gives up (a
// forced window) and on the one that goes on in the terminal (TERM=dumb then ends it at once).
TEST(MessageQuote, AdintroShowsAnUnusableDisplayEscapedOnEveryPath) {
  const std::string display = "DISPLAY=\x1b]0;x\a:99";
  for (const char* host : {"ADINTRO_HOST=window", "ADINTRO_HOST="}) {
    const ProcessResult run =
        RunProcess({"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", display, host,
                    "TERM=dumb", ADINTRO_BINARY});
    SCOPED_TRACE(host);
    EXPECT_EQ(run.exit_code, 1);
    const std::string first_line = run.standard_error.substr(0, run.standard_error.find('\n'));
    EXPECT_EQ(first_line.rfind("adintro: cannot open a window: ", 0), 0u) << first_line;
    EXPECT_NE(first_line.find("(DISPLAY=\\x1b]0;x\\x07:99)"), std::string::npos) << first_line;
    EXPECT_EQ(run.standard_error.find('\x1b'), std::string::npos) << run.standard_error;
  }
}

}  // namespace
