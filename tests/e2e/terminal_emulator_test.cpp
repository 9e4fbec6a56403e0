// The real program in real terminal emulators (xterm, rxvt-unicode, Konsole, zutty, kitty): the
// intro played through, in UTF-8 and in ASCII, at the usual 80 x 24 with a smaller strip below
// the picture, and the request for a larger terminal readable on a light background.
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
    if (std::string error; !CanRun(*GetParam(), error)) GTEST_SKIP() << error;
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

INSTANTIATE_TEST_SUITE_P(Debian, TerminalEmulator,
                         ::testing::Values(&kXterm, &kRxvt, &kKonsole, &kZutty),
                         [](const auto& info) { return std::string(info.param->name); });

// At the usual 80 x 24, and at 80 x 25, the intro plays without asking: the picture on the
// first 21 rows, the dots turning in the rows below it. Made larger, the whole grid.
class SmallTerminal : public TerminalEmulator {};

TEST_P(SmallTerminal, At80By24And25TheIntroPlaysWithTheDotsBelowThePicture) {
  for (const int rows : {24, 25}) {
    const std::string size = "80x" + std::to_string(rows);
    EmulatorRun run(*GetParam(), "C.UTF-8", 80, rows, Launch::kDirect);
    const Shot before = Before(run);
    ASSERT_GT(before.width, 0) << "the terminal did not start";
    ASSERT_TRUE(WaitFor([&] { return run.Pid() > 0; }));
    const Cells picture = {0, 0, 80, 21}, strip = {0, 21, 80, rows};
    Shot animation;
    EXPECT_TRUE(WaitFor([&] {
      animation = run.Take();
      return run.LitPixels(animation, picture, run.CommonColour(animation, picture)) > 2000 &&
             run.LitPixels(animation, strip, run.CommonColour(animation, strip)) > 30;
    })) << run.Keep(animation, "animation_" + size);
    run.Keep(animation, "animation_" + size);
    EXPECT_TRUE(run.IntroRunning()) << size << ": exit code " << run.ExitCode();
    // The dots move: the strip changes from one shot to the next.
    Sleep(0.5);
    const Shot later = run.Take();
    EXPECT_GT(run.Changed(animation, later, strip), 10)
        << run.Keep(animation, "animation_" + size) << " " << run.Keep(later, "later_" + size);

    run.Resize(100, 35);
    Shot larger;
    EXPECT_TRUE(WaitFor([&] {
      larger = run.Take();
      const Cells dots = run.GridRows(21, 30);
      return run.LitPixels(larger, dots, run.CommonColour(larger, dots)) > 30;
    })) << run.Keep(larger, "larger_" + size);
    run.Type("Escape");
    ASSERT_TRUE(WaitFor([&] { return run.Has("done"); })) << size;
    EXPECT_EQ(run.ExitCode(), 0) << size;
    EXPECT_EQ(run.File("modes_after"), run.File("modes_before")) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Debian, SmallTerminal,
                         ::testing::Values(&kXterm, &kRxvt, &kKonsole, &kZutty, &kKitty),
                         [](const auto& info) { return std::string(info.param->name); });

// Below 80 x 24 the intro waits with a request to enlarge the terminal, in the terminal's own
// colours: on xterm's dark text on a light background, made too small while the dots turn
// (when the picture's black has long been the background), the line is still there to read.
TEST(TerminalOnWhite, TheRequestForALargerTerminalIsReadable) {
  if (std::string error; !CanRun(kXtermOnWhite, error)) GTEST_SKIP() << error;
  EmulatorRun run(kXtermOnWhite, "C.UTF-8", 80, 30, Launch::kDirect);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  ASSERT_TRUE(WaitFor([&] { return run.Pid() > 0; }));
  const Cells dots = run.GridRows(21, 30);
  Shot animation;
  ASSERT_TRUE(WaitFor([&] {
    animation = run.Take();
    return run.LitPixels(animation, dots, run.CommonColour(animation, dots)) > 30;
  })) << run.Keep(animation, "animation");
  run.Resize(60, 20);
  const Cells request = {0, 0, 60, 1};
  Shot paused;
  EXPECT_TRUE(WaitFor(
      [&] {
        paused = run.Take();
        return run.LitPixels(paused, request, run.CommonColour(paused, request)) > 300;
      },
      15))
      << run.Keep(paused, "paused");
  run.Keep(paused, "paused");
  EXPECT_TRUE(run.IntroRunning());
  run.Resize(80, 30);
  run.Type("Escape");
  ASSERT_TRUE(WaitFor([&] { return run.Has("done"); }));
  EXPECT_EQ(run.ExitCode(), 0);
}

}  // namespace
