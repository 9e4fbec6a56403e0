// The frame loop on its own: the size cycle, the angles and a long run of every kind.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/common/ibm_keys.h"
#include "tests/support/intro_fixture.h"
#include "object/animation.h"
#include "object/dot.h"
#include "video/video.h"

namespace {

class AnimationTest : public IntroTest {
 protected:
  // Runs the loop from the start state the intro sequence gives it; Esc at retrace
  // `last_frame` ends it after that frame, since frame f ends as retrace f begins.
  void Animate(uint8_t kind, uint32_t last_frame) {
    SetGraphicsMode();
    ShapeKind = kind;
    ObjectSize = 0;
    DotCounter = 0;
    SizeStep = +1;
    host_.AddInput(last_frame, *NamedKeystroke("Esc"));
    ASSERT_EQ(pc::Execute(+[] { RunAnimation(); }), 0);
    ASSERT_EQ(host_.LastRetrace(), last_frame);
  }
};

// The observer at retrace f sees the state that frame f left.
TEST_F(AnimationTest, SizeCycleAndAngles) {
  struct State {
    uint16_t size;
    int16_t step;
    uint8_t dot_counter;
    Angle a, b, c;
  };
  std::vector<State> after(1);  // after[f]: the state after frame f
  host_.SetRetraceObserver([&after](uint32_t) {
    after.push_back({ObjectSize, SizeStep, DotCounter, AngleA, AngleB, AngleC});
  });
  Animate(1, 405);
  const struct {
    uint32_t frame;
    uint16_t size;
    int16_t step;
  } cases[] = {{1, 1, +1},   {2, 2, +1},   {100, 100, +1}, {101, 101, -1}, {102, 100, -1},
               {201, 1, -1}, {202, 0, +1}, {203, 1, +1},   {302, 100, +1}, {303, 101, -1},
               {403, 1, -1}, {404, 0, +1}, {405, 1, +1}};
  for (const auto& c : cases) {
    EXPECT_EQ(after[c.frame].size, c.size) << c.frame;
    EXPECT_EQ(after[c.frame].step, c.step) << c.frame;
  }
  for (uint32_t f = 1; f <= 405; ++f) {
    ASSERT_EQ(after[f].dot_counter, 0) << f;
    ASSERT_EQ(after[f].a, Angle(f)) << f;
    ASSERT_EQ(after[f].b, Angle(0 - f)) << f;
    ASSERT_EQ(after[f].c, Angle(f)) << f;
  }
  EXPECT_EQ(after[1].b, 255);
  EXPECT_EQ(after[256].a, 0);
  EXPECT_EQ(after[256].b, 0);
}

// Angles repeat every 256 frames and sizes every 202, so 25856 frames see every pair. The
// dots stay in the strip and within the object's columns and rows, and never leave more lit
// pixels than there are dots, each at a dot's latest position.
TEST_F(AnimationTest, LongRunKeepsEveryDotInTheStripWithOnePixelEach) {
  constexpr uint32_t kFrames = 256 * 202;
  for (uint8_t kind = 1; kind <= 4; ++kind) {
    host_ = HeadlessHost();
    PowerOn("");
    int low_x = 640, high_x = 0, low_y = 1000, high_y = -1000;
    bool faults = false;
    host_.SetRetraceObserver([&](uint32_t retrace) {
      for (int i = 0; i < kDotCount; ++i) {
        low_x = std::min<int>(low_x, ScreenX[i]);
        high_x = std::max<int>(high_x, ScreenX[i]);
        low_y = std::min<int>(low_y, int16_t(ScreenY[i]));
        high_y = std::max<int>(high_y, int16_t(ScreenY[i]));
      }
      if (retrace % 16 != 0 || faults) return;
      static const uint8_t kBlank[336 * pc::kScreenWidth] = {};
      const uint8_t* pixels = pc::Display().pixels;
      if (std::memcmp(pixels, kBlank, sizeof kBlank) != 0) {
        ADD_FAILURE() << "kind " << int(kind) << ": a pixel above row 336 at retrace " << retrace;
        faults = true;
      }
      int lit = 0;
      for (int y = 336; y < pc::kScreenHeight; ++y) {
        const uint8_t* row = pixels + y * pc::kScreenWidth;
        if (std::memcmp(row, kBlank, pc::kScreenWidth) == 0) continue;
        for (int x = 0; x < pc::kScreenWidth; ++x) {
          if (!row[x]) continue;
          ++lit;
          bool at_a_dot = false;
          for (int i = 0; i < kDotCount; ++i) at_a_dot |= ScreenX[i] == x && ScreenY[i] == y;
          if (!at_a_dot) {
            ADD_FAILURE() << "kind " << int(kind) << ": stray pixel " << x << ", " << y
                          << " at retrace " << retrace;
            faults = true;
          }
        }
      }
      if (lit > kDotCount) {
        ADD_FAILURE() << "kind " << int(kind) << ": " << lit << " lit pixels";
        faults = true;
      }
    });
    Animate(kind, kFrames);
    EXPECT_GE(low_x, 183) << int(kind);
    EXPECT_LE(high_x, 460) << int(kind);
    EXPECT_GE(low_y, 271) << int(kind);
    EXPECT_LE(high_y, 543) << int(kind);
  }
}

}  // namespace
