// Whole runs of the intro on the headless host: the fades, the first animation frames, the
// keys that end the animation, and a kind that selects no shape.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "adscreen/adscreen.h"
#include "object/animation.h"
#include "object/shape.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "tests/support/register_colour.h"
#include "tests/support/run.h"

namespace {

using Position = std::pair<int, int>;

std::vector<Position> LitInStrip() {
  const uint8_t* pixels = pc::Display().pixels;
  std::vector<Position> lit;
  for (int y = 336; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) {
      if (pixels[y * pc::kScreenWidth + x]) lit.push_back({x, y});
    }
  }
  return lit;
}

const std::vector<Position> kOriginOnly = {{320, 407}};

// Text row 21, columns 0 to 38, shows the credits line in colour 15.
bool CreditsLineShown() {
  const uint8_t* pixels = pc::Display().pixels;
  const char* credits = "Intro programmed by RirI from Rezovudav";
  for (int column = 0; column < int(std::strlen(credits)); ++column) {
    const uint8_t* glyph = pc::kFont8x16[uint8_t(credits[column])];
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool ink = glyph[y] & (0x80 >> x);
        if (pixels[(21 * 16 + y) * pc::kScreenWidth + column * 8 + x] != (ink ? 15 : 0)) {
          return false;
        }
      }
    }
  }
  return true;
}

RunScript Script(const std::string& command_line,
                 std::vector<std::pair<uint32_t, std::string>> keys) {
  RunScript script;
  script.command_line = command_line;
  script.keys = std::move(keys);
  return script;
}

// Without keys the last fade step shows at retrace 756 and the first animation frame at 757;
// the colours then follow the cycling from the faded-in tints.
TEST(IntroRun, FadesThenTheFirstFramesByRetrace) {
  RunScript script = Script("2", {{1000, "Esc"}});
  std::vector<uint8_t> picture;
  bool picture_kept = true;
  std::vector<std::array<Rgb6, 6>> registers(1001);
  std::vector<std::vector<Position>> lit(1001);
  script.at_retrace = [&](uint32_t retrace) {
    const uint8_t* pixels = pc::Display().pixels;
    if (retrace == 1) picture.assign(pixels, pixels + 336 * pc::kScreenWidth);
    picture_kept &= std::memcmp(pixels, picture.data(), picture.size()) == 0;
    for (int n = 1; n <= 5; ++n) registers[retrace][n] = RegisterColour(n);
    if (retrace >= 750 && retrace <= 760) lit[retrace] = LitInStrip();
  };
  const RunResult run = RunHeadless(script);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, kClosingText);
  EXPECT_EQ(run.last_retrace, 1000u);
  EXPECT_TRUE(picture_kept);
  EXPECT_GT(std::count_if(picture.begin(), picture.end(), [](uint8_t p) { return p; }), 5000);

  const Rgb6 white = {63, 63, 63}, black = {0, 0, 0};
  EXPECT_EQ(registers[1][1], (Rgb6{62, 62, 62}));
  EXPECT_EQ(registers[1][2], white);
  EXPECT_EQ(registers[126][1], black);
  EXPECT_EQ(registers[126][2], white);
  EXPECT_EQ(registers[127][2], (Rgb6{62, 62, 62}));
  EXPECT_EQ(registers[378][3], black);
  EXPECT_EQ(registers[379][1], (Rgb6{0, 0, 1}));
  const Rgb6 frames[5][6] = {
      {{}, {21, 31, 63}, {15, 21, 63}, {31, 15, 31}, {0, 0, 0}, {0, 0, 0}},  // retrace 756
      {{}, {21, 31, 63}, {15, 21, 63}, {31, 15, 31}, {0, 0, 0}, {0, 35, 0}},
      {{}, {20, 32, 62}, {14, 22, 62}, {32, 16, 30}, {0, 0, 0}, {0, 36, 0}},
      {{}, {19, 33, 61}, {13, 21, 61}, {33, 17, 29}, {0, 0, 0}, {0, 37, 0}},
      {{}, {20, 32, 60}, {12, 20, 60}, {34, 18, 28}, {1, 1, 1}, {1, 38, 1}},
  };
  for (int f = 0; f < 5; ++f) {
    // Register 5 keeps the standard table's 42, 0, 42 until the first frame writes it.
    for (int n = 1; n <= (f ? 5 : 4); ++n) {
      EXPECT_EQ(registers[756 + f][n], frames[f][n]) << "retrace " << 756 + f << " register " << n;
    }
  }
  EXPECT_EQ(registers[755], registers[756]);
  EXPECT_TRUE(lit[756].empty());
  EXPECT_EQ(lit[757], kOriginOnly);  // all 50 dots at the object's origin
  EXPECT_GT(lit[758].size(), 1u);

  // The closing text screen holds the picture in rows 0 to 20.
  const pc::DisplayView end = pc::Display();
  ASSERT_EQ(end.mode, pc::VideoMode::kText03h);
  for (int cell = 0; cell < kAdScreenCells; ++cell) {
    ASSERT_EQ(end.text[2 * cell], AdScreen[cell][0]) << cell;
  }
}

TEST(IntroRun, EscReadAtTheEndOfTheFirstFrameLeavesOnePixel) {
  RunScript script = Script("1", {{757, "Esc"}});
  std::vector<Position> lit;
  script.at_retrace = [&](uint32_t retrace) {
    if (retrace == 757) lit = LitInStrip();
  };
  const RunResult run = RunHeadless(script);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.last_retrace, 757u);
  EXPECT_EQ(lit, kOriginOnly);
  EXPECT_EQ(ObjectSize, 1);
  EXPECT_EQ(Points[1], (Point3{28, 30, 30}));  // the shape of size 1, made but never drawn
  EXPECT_EQ(LastKey, 27);
}

// A key during the fades cuts them short and is read by the first frame.
TEST(IntroRun, AKeyDuringTheFadesEndsTheAnimationAfterOneFrame) {
  RunScript script = Script("3", {{10, "Esc"}});
  std::vector<Position> lit;
  std::array<Rgb6, 4> colours{};
  script.at_retrace = [&](uint32_t retrace) {
    if (retrace != 21) return;
    lit = LitInStrip();
    for (int n = 1; n <= 3; ++n) colours[n] = RegisterColour(n);
  };
  const RunResult run = RunHeadless(script);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.last_retrace, 21u);  // fade 1 to step 5, five fades of one step, one frame
  EXPECT_EQ(lit, kOriginOnly);
  EXPECT_EQ(colours, (std::array<Rgb6, 4>{{{}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}}}));
}

TEST(IntroRun, MDrawsTheCreditsLineAndWaitsForOneMoreKey) {
  RunScript script = Script("4", {{800, "M"}, {900, "x"}});
  bool before = true, during = true;
  script.at_retrace = [&](uint32_t retrace) {
    if (retrace == 800) before = CreditsLineShown();
    if (retrace > 800 && retrace < 900) {
      during &= pc::Display().mode == pc::VideoMode::kGraphics12h && CreditsLineShown();
    }
  };
  const RunResult run = RunHeadless(script);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, kClosingText);
  EXPECT_FALSE(before);
  EXPECT_TRUE(during);
  EXPECT_EQ(run.last_retrace, 900u);
  EXPECT_EQ(LastKey, 77);
}

// Right gives 0, then its scan code 77 once the next key arrives; that key then answers the
// final read at once.
TEST(IntroRun, RightArrowThenAEndsWithTheCreditsLineWithoutWaiting) {
  RunScript script = Script("1", {{800, "Right"}, {850, "A"}});
  bool credits_early = false;
  script.at_retrace = [&](uint32_t retrace) {
    if (retrace > 800 && retrace <= 850) credits_early |= CreditsLineShown();
  };
  const RunResult run = RunHeadless(script);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, kClosingText);
  EXPECT_FALSE(credits_early);
  EXPECT_EQ(run.last_retrace, 850u);
  EXPECT_EQ(LastKey, 77);
}

TEST(IntroRun, OtherCharactersAreReadAndIgnored) {
  const RunResult run =
      RunHeadless(Script("2", {{760, "m"}, {761, "Ctrl-C"}, {762, "Esc"}, {762, "x"}}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.last_retrace, 762u);
  EXPECT_EQ(LastKey, 27);
}

TEST(IntroRun, AKindOutside1To4KeepsEveryDotAtTheOriginWhileTheSizeCycles) {
  for (const char* kind : {"0", "7", "$FF"}) {
    RunScript script = Script(kind, {{1057, "Esc"}});
    bool origin_only = true;
    script.at_retrace = [&](uint32_t retrace) {
      if (retrace >= 757) origin_only &= LitInStrip() == kOriginOnly;
    };
    const RunResult run = RunHeadless(script);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(origin_only) << kind;
    EXPECT_EQ(ObjectSize, 99) << kind;  // after frame 301: 101 up, 101 down, 99 up
    EXPECT_EQ(SizeStep, +1) << kind;
    for (const Point3& p : Points) EXPECT_EQ(p, (Point3{0, 0, 0})) << kind;
  }
}

}  // namespace
