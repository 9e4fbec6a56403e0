// Turning, projecting, erasing and drawing single dots.
#include <array>

#include "tests/support/intro_fixture.h"
#include "object/dot.h"
#include "video/video.h"

namespace {

class DotTest : public IntroTest {
 protected:
  void SetUp() override {
    IntroTest::SetUp();
    SetGraphicsMode();
  }
  void SetAngles(Angle a, Angle b, Angle c) { AngleA = a, AngleB = b, AngleC = c; }
  int LitPixels() {
    const uint8_t* pixels = pc::Display().pixels;
    return int(std::count_if(pixels, pixels + pc::kScreenWidth * pc::kScreenHeight,
                             [](uint8_t p) { return p != 0; }));
  }
};

TEST_F(DotTest, TurnByTheThreeAngles) {
  const struct {
    std::array<Angle, 3> angles;
    Point3 point, turned;
  } cases[] = {
      {{0, 0, 0}, {240, 30, 30}, {240, 30, 30}},
      {{0, 0, 0}, {-173, 61, -5}, {-173, 61, -5}},
      {{128, 128, 128}, {240, 30, 30}, {240, 30, 30}},
      {{64, 192, 64}, {240, 30, 30}, {30, -240, 30}},  // (y, -x, z)
      {{64, 192, 64}, {-7, 100, -33}, {100, 7, -33}},
      // w = -3 / 128 truncates to 0; a shift would give -1 and then (1, -1, 1).
      {{1, 255, 1}, {1, 0, 0}, {1, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{77, 13, 200}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetAngles(c.angles[0], c.angles[1], c.angles[2]);
    const Point3 t = TurnPoint(c.point);
    EXPECT_EQ(t, c.turned) << int(c.angles[0]) << "," << int(c.angles[1]) << "," << int(c.angles[2])
                           << ": " << t.x << ", " << t.y << ", " << t.z;
  }
}

// At angles 0, 0, 0 the turned point is the point itself, so these are projection cases.
TEST_F(DotTest, ProjectionAndTheWindow) {
  const struct {
    std::array<Angle, 3> angles;
    Point3 point;
    uint16_t x, y;
    bool drawn;
  } cases[] = {
      {{0, 0, 0}, {240, 30, 30}, 408, 418, true},  {{0, 0, 0}, {0, 0, 0}, 320, 407, true},
      {{99, 3, 250}, {0, 0, 0}, 320, 407, true},   {{0, 0, 0}, {2, 0, 0}, 320, 407, true},
      {{0, 0, 0}, {3, 0, 0}, 321, 407, true},      {{0, 0, 0}, {-3, 0, 0}, 319, 407, true},
      {{0, 0, 0}, {0, -215, 0}, 320, 336, true},   {{0, 0, 0}, {0, -216, 0}, 320, 335, false},
      {{0, 0, 0}, {0, 218, 0}, 320, 479, true},    {{0, 0, 0}, {0, 219, 0}, 320, 480, false},
      {{0, 0, 0}, {100, 0, 100}, 370, 407, true},  {{0, 0, 0}, {101, 0, 100}, 370, 407, true},
      {{0, 0, 0}, {-100, 0, 100}, 270, 407, true}, {{64, 192, 64}, {240, 30, 30}, 331, 319, false},
      {{1, 255, 1}, {1, 0, 0}, 320, 407, true},
  };
  for (const auto& c : cases) {
    PowerOn("");
    SetGraphicsMode();
    SetAngles(c.angles[0], c.angles[1], c.angles[2]);
    Points[0] = c.point;
    UpdateDot(0);
    const std::string what = std::to_string(c.point.x) + ", " + std::to_string(c.point.y) + ", " +
                             std::to_string(c.point.z);
    EXPECT_EQ(ScreenX[0], c.x) << what;
    EXPECT_EQ(ScreenY[0], c.y) << what;
    EXPECT_EQ(LitPixels(), c.drawn ? 1 : 0) << what;
    if (c.drawn) {
      EXPECT_EQ(Pixel(c.x, c.y), 15) << what;
    }
  }
}

TEST_F(DotTest, WindowIsColumns1To639AndRows336To479Unsigned) {
  const struct {
    uint16_t x, y;
    bool inside;
  } cases[] = {
      {0, 400, false},     {1, 400, true},      {639, 400, true},    {640, 400, false},
      {320, 335, false},   {320, 336, true},    {320, 479, true},    {320, 480, false},
      {65535, 400, false}, {320, 65535, false}, {65216, 400, false},  // -320 as unsigned
  };
  for (const auto& c : cases) EXPECT_EQ(InDotWindow(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

// A dot erases exactly the pixel it drew; a position outside the window is neither drawn
// nor erased.
TEST_F(DotTest, EachCallErasesWhatThePreviousOneDrew) {
  Points[0] = {240, 30, 30};
  UpdateDot(0);
  EXPECT_EQ(Pixel(408, 418), 15);
  Points[0] = {0, 0, 0};
  UpdateDot(0);
  EXPECT_EQ(Pixel(408, 418), 0);
  EXPECT_EQ(Pixel(320, 407), 15);
  Points[0] = {0, -216, 0};  // row 335, above the strip
  UpdateDot(0);
  EXPECT_EQ(LitPixels(), 0);
  PutDot(320, 335, 2);  // the picture's pixel there survives the next erase
  Points[0] = {3, 0, 0};
  UpdateDot(0);
  EXPECT_EQ(Pixel(320, 335), 2);
  EXPECT_EQ(Pixel(321, 407), 15);
  EXPECT_EQ(LitPixels(), 2);
}

// Erasing and drawing interleave dot by dot: dot 1 erasing its old pixel clears dot 0's new
// one drawn there just before.
TEST_F(DotTest, ALaterDotsEraseClearsAnEarlierDotsNewPixel) {
  Points[0] = {0, 0, 0};
  Points[1] = {3, 0, 0};
  UpdateDot(0);
  UpdateDot(1);
  Points[0] = {3, 0, 0};  // onto dot 1's old position
  Points[1] = {-3, 0, 0};
  UpdateDot(0);
  UpdateDot(1);
  EXPECT_EQ(Pixel(320, 407), 0);
  EXPECT_EQ(Pixel(321, 407), 0);
  EXPECT_EQ(Pixel(319, 407), 15);
}

}  // namespace
