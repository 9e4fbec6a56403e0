// The end after a time on the headless host, whose clock is the PC's: the Esc comes exactly
// as one pressed at that moment would, in the fades, the animation and the wait after M, and
// still comes when the keyboard buffer is full at the end.
#include "host/common/ending_host.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "object/animation.h"
#include "pc/machine.h"
#include "pc/timeline.h"
#include "tests/support/run.h"

namespace {

using Keys = std::vector<std::pair<uint32_t, std::string>>;

// The first retrace that begins at or after `seconds` of the PC's clock: the program's next
// look at the keyboard after an Esc at that time follows it.
uint32_t FirstRetraceAfter(uint32_t seconds) {
  const uint64_t clock = uint64_t(seconds) * pc::kPixelClockHz;
  return uint32_t((clock + pc::kClocksPerFrame - 1) / pc::kClocksPerFrame);
}

// The headless host's scripted keys come at the start of a retrace; the fades and the
// animation look at the keyboard only after a retrace, but the wait after M takes a key at
// once, so the end's Esc, which comes between retraces, ends it before the next one.
struct Ending {
  RunResult run;
  std::vector<uint8_t> screen;  // the text screen at the end
  uint8_t last_key = 0;
  uint64_t hold_limit = 0;
};

Ending RunEnding(const Keys& keys, uint32_t end_after, uint64_t held_clocks = 0) {
  RunScript script;
  script.held_clocks = held_clocks;
  script.command_line = "4";
  script.keys = keys;
  script.end_after = end_after;
  script.max_retraces = 5000;
  Ending ending;
  ending.run = RunHeadless(script);
  const pc::DisplayView view = pc::Display();
  if (view.mode == pc::VideoMode::kText03h) {
    ending.screen.assign(view.text, view.text + 2 * pc::kTextColumns * pc::kTextRows);
  }
  ending.last_key = LastKey;
  ending.hold_limit = ending.run.hold_limit;
  return ending;
}

TEST(EndingHost, TheEndIsAnEscPressedAtThatTime) {
  const struct {
    const char* what;
    uint32_t seconds;
    Keys keys;
    uint32_t retraces_sooner;  // than with the Esc at the next retrace
  } cases[] = {
      {"early in the first fade", 1, {}, 0},
      {"in the fades", 3, {}, 0},
      {"in the animation", 20, {}, 0},
      {"in the wait after M", 20, {{800, "M"}}, 1},
      {"after the caller's own Esc", 20, {{900, "Esc"}}, 0},
      {"after keys the animation ignores", 14, {{800, "x"}, {820, "m"}}, 0},
  };
  for (const auto& c : cases) {
    Keys pressed = c.keys;
    pressed.push_back({FirstRetraceAfter(c.seconds), "Esc"});
    const Ending ended = RunEnding(c.keys, c.seconds);
    const Ending by_key = RunEnding(pressed, 0);
    EXPECT_EQ(ended.run.exit_code, 0) << c.what;
    EXPECT_EQ(ended.run.standard_output, kClosingText) << c.what;
    EXPECT_EQ(ended.run.last_retrace, by_key.run.last_retrace - c.retraces_sooner) << c.what;
    EXPECT_EQ(ended.screen, by_key.screen) << c.what;
    EXPECT_EQ(ended.last_key, by_key.last_key) << c.what;
    EXPECT_FALSE(ended.screen.empty()) << c.what;
  }
  // The retraces the cases stand for: a run without the end would go on to the limit.
  EXPECT_LT(RunEnding({}, 3).run.last_retrace, 757u);  // the fades cut short, one frame
  EXPECT_EQ(RunEnding({}, 20).run.last_retrace, FirstRetraceAfter(20));
  EXPECT_EQ(RunEnding({}, 0).run.exit_code, 124);
}

// Time in which the host held the PC's clock still counts: the end comes that much sooner on
// the PC's clock, and the host is told that no hold may last beyond the end; held longer than
// the end, the Esc comes at the first wait.
TEST(EndingHost, TimeTheHostHeldTheClockCounts) {
  const uint64_t second = pc::kPixelClockHz;
  const Ending held = RunEnding({}, 20, 5 * second);
  EXPECT_EQ(held.run.exit_code, 0);
  EXPECT_EQ(held.run.standard_output, kClosingText);
  EXPECT_EQ(held.run.last_retrace, RunEnding({}, 15).run.last_retrace);
  EXPECT_EQ(held.hold_limit, 20 * second);
  const Ending beyond = RunEnding({}, 3, 4 * second);
  EXPECT_EQ(beyond.run.exit_code, 0);
  EXPECT_EQ(beyond.run.standard_output, kClosingText);
  EXPECT_LT(beyond.run.last_retrace, RunEnding({}, 1).run.last_retrace + 2);
}

// Keys typed just before the end fill the buffer, which drops the Esc; it goes in once the
// animation has read a key, and ends the animation after the 15 keys before it.
TEST(EndingHost, AFullBufferTakesTheEscOnceAKeyIsRead) {
  Keys keys;
  for (int i = 0; i < 20; ++i) keys.push_back({178, "x"});  // the end: retrace 179.8
  const Ending ended = RunEnding(keys, 3);
  EXPECT_EQ(ended.run.exit_code, 0);
  EXPECT_EQ(ended.run.standard_output, kClosingText);
  EXPECT_EQ(ended.last_key, 27);
  // The animation reads one key a frame: 15 frames more than an Esc at once needs.
  const Ending at_once = RunEnding({{178, "Esc"}}, 0);
  EXPECT_EQ(ended.run.last_retrace, at_once.run.last_retrace + 15);
}

}  // namespace
