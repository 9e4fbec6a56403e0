// Keystrokes from a person to the PC: a second Ctrl-C within two seconds of the first, with
// no other key between, is a stop request; everything else reaches the BIOS buffer as it is.
#include "host/common/key_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pc_fixture.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr BiosKeystroke kCtrlC{0x2E, 0x03}, kX{0x2D, 'x'}, kRight{0x4D, 0};

struct Press {
  BiosKeystroke key;
  int64_t ns;
};

class KeyFeedTest : public PcTest {
 protected:
  // Reads what waits in the buffer, as the program would between two presses; the exit code
  // when a stop request ends it, else -1.
  int ReadWaiting(std::vector<uint8_t>& read) {
    try {
      while (KeyStatus()) read.push_back(DirectInput());
    } catch (const pc::ProgramExit& exit) {
      return exit.code;
    }
    return -1;
  }
};

TEST_F(KeyFeedTest, ASecondCtrlCWithinTwoSecondsIsAStopRequest) {
  const struct {
    const char* what;
    std::vector<Press> presses;
    int stop_at;                // the press that became a stop request, -1 for none
    std::vector<uint8_t> read;  // what the program reads (an extended key as 0, scan code)
  } cases[] = {
      {"one Ctrl-C is the intro's key", {{kCtrlC, 0}}, -1, {3}},
      {"a second one just under two seconds later",
       {{kCtrlC, 0}, {kCtrlC, 2 * kSecond - 1}},
       1,
       {3}},
      {"exactly two seconds later", {{kCtrlC, 7 * kSecond}, {kCtrlC, 9 * kSecond}}, 1, {3}},
      {"just over two seconds later", {{kCtrlC, 0}, {kCtrlC, 2 * kSecond + 1}}, -1, {3, 3}},
      {"too late, the second is a first one again",
       {{kCtrlC, 0}, {kCtrlC, 5 * kSecond / 2}, {kCtrlC, 4 * kSecond}},
       2,
       {3, 3}},
      {"both in one read", {{kCtrlC, kSecond}, {kCtrlC, kSecond}}, 1, {3}},
      {"another key between starts again",
       {{kCtrlC, 0}, {kX, kSecond / 2}, {kCtrlC, kSecond}},
       -1,
       {3, 'x', 3}},
      {"a key without a character between too",
       {{kCtrlC, 0}, {kRight, kSecond / 2}, {kCtrlC, kSecond}},
       -1,
       {3, 0, 0x4D, 3}},
      {"then a Ctrl-C right after the last one stops",
       {{kCtrlC, 0}, {kX, kSecond / 2}, {kCtrlC, kSecond}, {kCtrlC, 3 * kSecond / 2}},
       3,
       {3, 'x', 3}},
      {"a key before the first changes nothing", {{kX, 0}, {kCtrlC, 1}, {kCtrlC, 2}}, 2, {'x', 3}},
      {"character 3 from another key counts", {{kCtrlC, 0}, {{0x00, 0x03}, kSecond}}, 1, {3}},
      {"other keys twice are keys", {{kX, 0}, {kX, 1}}, -1, {'x', 'x'}},
  };
  for (const auto& c : cases) {
    PowerOn("");
    KeyFeed feed;
    std::vector<uint8_t> read;
    int stopped_at = -1, exit_code = -1;
    for (size_t i = 0; i < c.presses.size() && exit_code < 0; ++i) {
      if (feed.Press(c.presses[i].key, c.presses[i].ns)) stopped_at = int(i);
      exit_code = ReadWaiting(read);
    }
    EXPECT_EQ(stopped_at, c.stop_at) << c.what;
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(exit_code, c.stop_at >= 0 ? 255 : -1) << c.what;
  }
}

}  // namespace
