#include "main/argument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

// The shape kind that a command line gives, read as the program reads it: through the
// command tail that DOS leaves in the program segment prefix. 99 when there is no argument.
int KindOf(const std::string& command_line) {
  HeadlessHost host;
  pc::PowerOn(host, command_line);
  uint8_t kind = 99;
  ShapeKindFromCommandLine(kind);
  return kind;
}

TEST(Argument, ConversionTable) {
  const struct {
    const char* text;
    int kind;
  } cases[] = {
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"4", 4},
      {"+2", 2},
      {"04", 4},
      {"$4", 4},
      {"$04", 4},
      {"$ff", 255},
      {"$FF", 255},
      {"0", 0},
      {"5", 5},
      {"255", 255},
      {"256", 0},
      {"260", 4},
      {"-1", 255},
      {"-252", 4},
      {"32767", 255},
      {"257", 1},
      {"2147483647", 255},
      {"2147483648", 0},
      {"-2147483648", 0},
      {"$FFFFFFFF", 255},
      {"$100000000", 0},
      {"3.5", 0},
      {"1e2", 0},
      {"1x", 0},
      {"x", 0},
      {"-", 0},
      {"$", 0},
      {"+-1", 0},
      {"-$", 0},
      {"-$4", 252},
      {"$g", 0},
      {"00000000000000000004", 4},
      {"", 99},
      {"   ", 99},
      {" 4 x", 4},
      {"\t7", 7},
      {"x 4", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOf(c.text), c.kind) << c.text;
}

TEST(Argument, RangeLimitsAreExact) {
  int32_t value = 0;
  EXPECT_TRUE(TextToInteger("-2147483648", value));
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_FALSE(TextToInteger("-2147483649", value));
  EXPECT_TRUE(TextToInteger("$FFFFFFFF", value));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(TextToInteger("  7", value));
  EXPECT_EQ(value, 7);
}

TEST(Argument, FirstArgumentIsTheFirstRunAboveBlank) {
  const struct {
    const char* tail;
    const char* first;
  } cases[] = {
      {"", ""}, {" 3 4", "3"}, {"\t\x01 x9\x02y", "x9"}, {"   ", ""}, {" -1", "-1"},
  };
  for (const auto& c : cases) {
    uint8_t psp_tail[128] = {};
    psp_tail[0] = uint8_t(std::strlen(c.tail));
    std::memcpy(psp_tail + 1, c.tail, psp_tail[0]);
    EXPECT_EQ(FirstArgument(psp_tail), c.first) << '"' << c.tail << '"';
  }
}

}  // namespace
