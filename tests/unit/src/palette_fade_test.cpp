// The fades: the colours of every step, where the key test falls and what a key cuts short.
#include <array>
#include <vector>

#include "host/common/ibm_keys.h"
#include "tests/support/intro_fixture.h"
#include "keyboard/keyboard.h"
#include "palette/cycle.h"
#include "palette/fade.h"
#include "pc/timeline.h"
#include "tests/support/register_colour.h"
#include "video/video.h"

namespace {

using Registers = std::array<Rgb6, 3>;  // registers 1 to 3

class FadeTest : public IntroTest {
 protected:
  void SetUp() override {
    IntroTest::SetUp();
    SetGraphicsMode();
    for (uint8_t n = 1; n <= 3; ++n) SetDacColour(n, 63, 63, 63);
    host_.SetRetraceObserver([this](uint32_t) { seen_.push_back(Current()); });
  }
  static Registers Current() {
    Registers r;
    for (int n = 1; n <= 3; ++n) r[n - 1] = RegisterColour(n);
    return r;
  }
  static Registers Levels() {
    Registers r;
    for (int n = 1; n <= 3; ++n) r[n - 1] = {RedLevel[n], GreenLevel[n], BlueLevel[n]};
    return r;
  }
  // Runs FadeOutLogo, notes the registers, runs FadeInLogo; returns the retraces waited.
  uint32_t Fade() {
    EXPECT_EQ(pc::Execute(+[] { FadeOutLogo(); }), 0);
    after_out_ = Current();
    EXPECT_EQ(pc::Execute(+[] { FadeInLogo(); }), 0);
    EXPECT_EQ(pc::Clock() % pc::kClocksPerFrame, 0u);
    return uint32_t(pc::Clock() / pc::kClocksPerFrame);
  }
  void PressAt(uint32_t retrace) { host_.AddInput(retrace, KeystrokeForCharacter('x')); }

  std::vector<Registers> seen_ = {{}};  // seen_[r]: the registers at retrace r
  Registers after_out_{};
};

const Registers kTints = {{{21, 31, 63}, {15, 21, 63}, {31, 15, 31}}};
const Registers kFirstStepsIn = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}}};

Rgb6 FadeInColour(int n, int i) {
  const int divisors[4][3] = {{}, {3, 2, 1}, {4, 3, 1}, {2, 4, 2}};
  return {i / divisors[n][0], i / divisors[n][1], i / divisors[n][2]};
}

// Without a key: six fades of 63 steps, two frames each. Step i of fade k writes at the start
// of retrace 126 k + 2 (i - 1), so retraces 126 k + 2 i - 1 and 126 k + 2 i show it.
TEST_F(FadeTest, WithoutAKeyEveryStepShowsForTwoFrames) {
  EXPECT_EQ(Fade(), 756u);
  ASSERT_EQ(seen_.size(), 757u);
  for (uint32_t r = 1; r <= 756; ++r) {
    const int fade = int(r - 1) / 126, step = int(r - 1) % 126 / 2 + 1;
    Registers expected;
    for (int n = 1; n <= 3; ++n) {
      const int order = fade < 3 ? fade + 1 : fade - 2;  // register faded in this phase
      Rgb6& e = expected[n - 1];
      if (fade < 3) {
        e = n < order    ? Rgb6{0, 0, 0}
            : n == order ? Rgb6{63 - step, 63 - step, 63 - step}
                         : Rgb6{63, 63, 63};
      } else {
        e = n < order ? kTints[n - 1] : n == order ? FadeInColour(n, step) : Rgb6{0, 0, 0};
      }
    }
    ASSERT_EQ(seen_[r], expected) << "retrace " << r;
  }
  EXPECT_EQ(after_out_, (Registers{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}));
  EXPECT_EQ(Current(), kTints);
  EXPECT_EQ(Levels(), kTints);
  EXPECT_EQ(RedLevel[4] | GreenLevel[4] | BlueLevel[4], 0);
}

// A key ends the fade in progress after its current step (the 63rd step has no key test)
// and every later fade after one step; it stays waiting.
TEST_F(FadeTest, AKeyCutsTheFadesShortAndStaysWaiting) {
  const struct {
    uint32_t key_at;  // 0: waiting before the first fade
    Registers after_out, after_in;
    uint32_t retraces;
  } cases[] = {
      {0, {{{62, 62, 62}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 12},
      {1, {{{62, 62, 62}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 12},
      {2, {{{62, 62, 62}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 12},
      {3, {{{61, 61, 61}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 14},
      {60, {{{33, 33, 33}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 70},
      {124, {{{1, 1, 1}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 134},
      {125, {{{0, 0, 0}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 136},  // step 63
      {126, {{{0, 0, 0}, {62, 62, 62}, {62, 62, 62}}}, kFirstStepsIn, 136},
      {200, {{{0, 0, 0}, {26, 26, 26}, {62, 62, 62}}}, kFirstStepsIn, 208},
      {428, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {{{8, 12, 25}, {0, 0, 1}, {0, 0, 0}}}, 432},
      {755, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, kTints, 756},  // last step of the last fade
  };
  for (const auto& c : cases) {
    host_ = HeadlessHost();
    seen_ = {{}};
    SetUp();
    if (c.key_at == 0) {
      const BiosKeystroke x = KeystrokeForCharacter('x');
      pc::KeyboardInterrupt(x.scan_code, x.character);
    } else {
      PressAt(c.key_at);
    }
    EXPECT_EQ(Fade(), c.retraces) << c.key_at;
    EXPECT_EQ(after_out_, c.after_out) << c.key_at;
    EXPECT_EQ(Current(), c.after_in) << c.key_at;
    EXPECT_EQ(Levels(), c.after_in) << c.key_at;
    EXPECT_TRUE(KeyPressed()) << c.key_at;
    EXPECT_EQ(ReadKey(), 'x') << c.key_at;
  }
}

}  // namespace
