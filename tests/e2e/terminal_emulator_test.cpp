// The real program in real terminal emulators (xterm, rxvt-unicode, Konsole, zutty): the intro
// played through, in UTF-8 and in ASCII, and the wait for a larger terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/support/emulator.h"

namespace {

// The intro from the fades to its end, as a user sees it: still running after 5 s,
// the picture's colours changing during the fades, the dots in the animation, M and a key
// ending it with exit code 0, and then the terminal's colours as they were.
void PlayThrough(EmulatorRun& run, const Shot& before) {
  const Cells picture = run.GridRows(0, 21), dots = run.GridRows(22, 30);
  ASSERT_TRUE(WaitFor([&] { return run.Pid() > 0; }));
  const auto start = std::chrono::steady_clock::now();
  auto since_start = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The picture is drawn; during the fades its colours change from one shot to the next.
  Shot first;
  ASSERT_TRUE(WaitFor([&] {
    first = run.Take();
    return run.LitPixels(first, picture, run.CommonColour(first, picture)) > 2000;
  })) << run.Keep(first, "first");
  Sleep(std::max(0.0, 3 - since_start()));
  const Shot fade_a = run.Take();
  Sleep(2);
  const Shot fade_b = run.Take();
  EXPECT_GT(run.Changed(fade_a, fade_b, picture), 500)
      << run.Keep(fade_a, "fade_a") << " " << run.Keep(fade_b, "fade_b");
  Sleep(std::max(0.0, 5.5 - since_start()));
  EXPECT_TRUE(run.IntroRunning()) << "exit code " << run.ExitCode();
  // No dots during the fades, then the dots of the animation.
  EXPECT_LT(run.LitPixels(fade_b, dots, run.CommonColour(fade_b, dots)), 5)
      << run.Keep(fade_b, "fade_b");
  Shot animation;
  EXPECT_TRUE(WaitFor([&] {
    animation = run.Take();
    return run.LitPixels(animation, dots, run.CommonColour(animation, dots)) > 30;
  })) << run.Keep(animation, "animation");

  run.Type("M");
  Sleep(1);
  run.Type("x");
  ASSERT_TRUE(WaitFor([&] { return run.Has("done"); }));
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.File("modes_after"), run.File("modes_before"));
  // The same row of palette colours on the same background as before the intro.
  const Shot after = run.TakeSettled();
  EXPECT_EQ(run.ChangedAtTop(before, after), 0)
      << run.Keep(before, "before") << " " << run.Keep(after, "after");
}

// Starts the terminal and takes the shot of its colours before the intro.
Shot Before(EmulatorRun& run) {
  const Shot before = run.WaitReady();
  if (before.width > 0) run.Go();
  return before;
}

class TerminalEmulator : public ::testing::TestWithParam<const Emulator*> {
 protected:
  void SetUp() override {
    const std::string reason = SkipReason(*GetParam());
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
};

TEST_P(TerminalEmulator, PlaysTheIntroAndPutsTheTerminalBack) {
  EmulatorRun run(*GetParam(), "C.UTF-8", 100, 35, Launch::kDirect);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  PlayThrough(run, before);
}

// Outside UTF-8 the intro is drawn in ASCII: no byte above 7Fh reaches the terminal.
TEST_P(TerminalEmulator, InTheCLocaleDrawsInAscii) {
  EmulatorRun run(*GetParam(), "C", 100, 35, Launch::kRecorded);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  PlayThrough(run, before);
  const std::string typescript = run.File("typescript");
  EXPECT_GT(typescript.size(), 10000u);
  const size_t high = size_t(std::count_if(typescript.begin(), typescript.end(),
                                           [](char c) { return uint8_t(c) >= 0x80; }));
  EXPECT_EQ(high, 0u);
  EXPECT_NE(typescript.find("+---"), std::string::npos);
}

// At the usual 80 x 24 the request is all there is until the terminal is large enough; then
// the intro starts from its beginning.
TEST_P(TerminalEmulator, At80By24TheIntroWaitsForALargerTerminal) {
  EmulatorRun run(*GetParam(), "C.UTF-8", 80, 24, Launch::kDirect);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  ASSERT_TRUE(WaitFor([&] { return run.Pid() > 0; }));
  const Cells request = {0, 0, 80, 1}, rest = {0, 1, 80, 24};
  Shot waiting;
  ASSERT_TRUE(WaitFor([&] {
    waiting = run.Take();
    return run.LitPixels(waiting, request, run.CommonColour(waiting, request)) > 100;
  })) << run.Keep(waiting, "waiting");
  Sleep(3);
  waiting = run.Take();
  EXPECT_LT(run.LitPixels(waiting, rest, run.CommonColour(waiting, rest)), 5)
      << run.Keep(waiting, "waiting");
  EXPECT_TRUE(run.IntroRunning());

  run.Resize(100, 35);
  PlayThrough(run, before);
}

INSTANTIATE_TEST_SUITE_P(Debian, TerminalEmulator,
                         ::testing::Values(&kXterm, &kRxvt, &kKonsole, &kZutty),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
