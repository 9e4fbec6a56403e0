// The intro's display primitives as the program calls them.
#include "video/video.h"

#include <array>
#include <utility>

#include "tests/support/intro_fixture.h"
#include "pc/timeline.h"

namespace {

using VideoTest = IntroTest;

TEST_F(VideoTest, SetDacColourRecoloursWithoutRedrawing) {
  SetGraphicsMode();
  PutDot(5, 5, 1);
  const uint64_t pixels = pc::Display().pixel_generation;
  const uint64_t palette = pc::Display().palette_generation;
  SetDacColour(1, 63, 63, 63);
  EXPECT_EQ(Shown(1), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(pc::Display().pixel_generation, pixels);
  EXPECT_GT(pc::Display().palette_generation, palette);
}

TEST_F(VideoTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  SetGraphicsMode();
  WaitRetrace();
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(1));
  WaitRetrace();  // called during retrace 1: waits for retrace 2
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(2));
  // Called in the middle of a frame: up to one frame.
  host_.WaitUntil(pc::RetraceStart(2) + pc::kClocksPerFrame / 2);
  WaitRetrace();
  EXPECT_EQ(pc::Clock(), pc::RetraceStart(3));
  EXPECT_EQ(host_.LastRetrace(), 3u);
}

TEST_F(VideoTest, WriteTeletypeDrawsEveryCharacterOfTheLengthPrefixedString) {
  SetGraphicsMode();
  WriteTeletype(MakeLengthPrefixed("ab\r\nc").data(), 15);
  EXPECT_EQ(pc::Display().cursor_row, 1);
  EXPECT_EQ(pc::Display().cursor_column, 1);
  // "b" in row 0, column 1 and "c" in row 1, column 0, each in colour 15.
  for (const auto& [row, column] : {std::pair{0, 1}, std::pair{1, 0}}) {
    int lit = 0;
    for (int y = 0; y < pc::kCellHeight; ++y) {
      for (int x = 0; x < pc::kCellWidth; ++x) {
        lit += Pixel(column * pc::kCellWidth + x, row * pc::kCellHeight + y) == 15;
      }
    }
    EXPECT_GT(lit, 0) << row << "," << column;
  }
}

}  // namespace
