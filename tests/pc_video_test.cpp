#include <array>
#include <vector>

#include "pc/font.h"
#include "pc/timeline.h"
#include "pc_fixture.h"
#include "video/video.h"

namespace {

using VideoTest = PcTest;

// Colours 0 to 5 show DAC registers 0 to 5, as 8-bit components.
std::array<uint8_t, 3> Dac(uint8_t index) {
  const pc::Rgb c = pc::Display().colours[index];
  return {c.r, c.g, c.b};
}

TEST_F(VideoTest, DacTakesIndexThenThreeComponentsAndMovesOn) {
  SetGraphicsMode();
  pc::Out(0x3C8, 1);
  for (uint8_t v : {10, 20, 30, 40, 50, 0x7F}) pc::Out(0x3C9, v);  // registers 1 and 2
  EXPECT_EQ(Dac(1), (std::array<uint8_t, 3>{40, 81, 121}));        // 10, 20, 30 as 8 bits
  EXPECT_EQ(Dac(2), (std::array<uint8_t, 3>{162, 203, 255}));      // 40, 50, 7Fh & 3Fh = 63
  // A new index restarts at red; the wrap after register 255 reaches register 0.
  pc::Out(0x3C8, 255);
  for (int i = 0; i < 6; ++i) pc::Out(0x3C9, 63);
  EXPECT_EQ(Dac(0), (std::array<uint8_t, 3>{255, 255, 255}));
}

TEST_F(VideoTest, SetDacColourRecoloursWithoutRedrawing) {
  SetGraphicsMode();
  PutDot(5, 5, 1);
  const uint64_t pixels = pc::Display().pixel_generation;
  const uint64_t palette = pc::Display().palette_generation;
  SetDacColour(1, 63, 63, 63);
  EXPECT_EQ(Dac(1), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(pc::Display().pixel_generation, pixels);
  EXPECT_GT(pc::Display().palette_generation, palette);
}

TEST_F(VideoTest, ModeSetClearsHomesAndLoadsTheStandardTables) {
  SetGraphicsMode();
  PutDot(100, 100, 15);
  WriteTeletype(MakeLengthPrefixed("xyz").data(), 2);
  SetDacColour(1, 0, 0, 0);
  SetDacColour(63, 0, 0, 0);
  SetGraphicsMode();
  const pc::DisplayView v = pc::Display();
  EXPECT_EQ(v.mode, pc::VideoMode::kGraphics12h);
  for (int i = 0; i < pc::kScreenWidth * pc::kScreenHeight; ++i) ASSERT_EQ(v.pixels[i], 0) << i;
  EXPECT_EQ(v.cursor_row, 0);
  EXPECT_EQ(v.cursor_column, 0);
  // Colour i shows the register the attribute map names, from the 64-colour table.
  const std::array<pc::Rgb, 16> expected = {{{0, 0, 0},
                                             {0, 0, 170},
                                             {0, 170, 0},
                                             {0, 170, 170},
                                             {170, 0, 0},
                                             {170, 0, 170},
                                             {170, 85, 0},
                                             {170, 170, 170},
                                             {85, 85, 85},
                                             {85, 85, 255},
                                             {85, 255, 85},
                                             {85, 255, 255},
                                             {255, 85, 85},
                                             {255, 85, 255},
                                             {255, 255, 85},
                                             {255, 255, 255}}};
  EXPECT_EQ(v.colours, expected);

  SetTextMode();
  const pc::DisplayView t = pc::Display();
  EXPECT_EQ(t.mode, pc::VideoMode::kText03h);
  for (int i = 0; i < pc::kTextColumns * pc::kTextRows; ++i) {
    ASSERT_EQ(t.text[2 * i], ' ');
    ASSERT_EQ(t.text[2 * i + 1], 0x07);
  }
  EXPECT_EQ(t.colours, expected);
}

TEST_F(VideoTest, WriteDotSetsOrExclusiveOrsAndIgnoresOffScreen) {
  SetGraphicsMode();
  PutDot(639, 479, 0x1C);  // low 4 bits only
  EXPECT_EQ(Pixel(639, 479), 0x0C);
  PutDot(639, 479, 0x86);  // bit 7: exclusive or
  EXPECT_EQ(Pixel(639, 479), 0x0A);
  const uint64_t generation = pc::Display().pixel_generation;
  PutDot(640, 0, 15);
  PutDot(0, 480, 15);
  PutDot(65535, 65535, 15);
  EXPECT_EQ(pc::Display().pixel_generation, generation);
}

TEST_F(VideoTest, RowGenerationsGrowOnlyForTheRowsThatChanged) {
  SetGraphicsMode();
  auto rows = [] {
    const uint64_t* g = pc::Display().row_generations;
    return std::vector<uint64_t>(g, g + pc::kGraphicsRows);
  };
  std::vector<uint64_t> before = rows();
  PutDot(320, 407, 15);                              // text row 25
  PutDot(320, 407, 15);                              // no change
  WriteTeletype(MakeLengthPrefixed("A").data(), 1);  // row 0
  SetDacColour(1, 1, 2, 3);                          // colours only
  std::vector<uint64_t> after = rows();
  for (int row = 0; row < pc::kGraphicsRows; ++row) {
    EXPECT_EQ(after[row] - before[row], row == 25 || row == 0 ? 1u : 0u) << row;
  }
  // A scroll moves every row.
  before = after;
  std::array<uint8_t, 31> feeds{};
  feeds.fill(0x0A);
  feeds[0] = 30;
  WriteTeletype(feeds.data(), 1);
  after = rows();
  for (int row = 0; row < pc::kGraphicsRows; ++row) EXPECT_GT(after[row], before[row]) << row;
}

TEST_F(VideoTest, TeletypeDrawsTheWholeCellAtTheCursor) {
  SetGraphicsMode();
  // A pixel inside the cell that the glyph leaves unlit is cleared to 0.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) PutDot(uint16_t(8 + x), uint16_t(y), 9);
  WriteTeletype(MakeLengthPrefixed("AB").data(), 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = pc::kFont8x16['B'][y] & (0x80 >> x);
      ASSERT_EQ(Pixel(8 + x, y), lit ? 3 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(pc::Display().cursor_column, 2);
}

TEST_F(VideoTest, TeletypeWrapsAfterColumn79AndScrollsPastTheLastRow) {
  SetGraphicsMode();
  std::array<uint8_t, 81> row{};
  row[0] = 80;
  for (int i = 1; i <= 80; ++i) row[i] = 0xDB;  // full block
  WriteTeletype(row.data(), 1);
  EXPECT_EQ(pc::Display().cursor_row, 1);
  EXPECT_EQ(pc::Display().cursor_column, 0);
  EXPECT_NE(Pixel(79 * 8 + 3, 8), 0);  // the last cell of row 0 is drawn

  // 28 line feeds reach row 29; one more scrolls row 0 away.
  std::array<uint8_t, 29> feeds{};
  feeds.fill(0x0A);
  feeds[0] = 28;
  WriteTeletype(feeds.data(), 1);
  EXPECT_EQ(pc::Display().cursor_row, 29);
  EXPECT_NE(Pixel(3, 8), 0);
  WriteTeletype(MakeLengthPrefixed("\n").data(), 1);
  EXPECT_EQ(pc::Display().cursor_row, 29);
  EXPECT_EQ(Pixel(3, 8), 0);  // row 0 scrolled off, the new bottom row is clear
}

TEST_F(VideoTest, TeletypeControlCharacters) {
  SetGraphicsMode();
  const uint64_t generation = pc::Display().pixel_generation;
  WriteTeletype(MakeLengthPrefixed("\b\a").data(), 1);  // backspace at column 0, bell
  EXPECT_EQ(pc::Display().cursor_column, 0);
  EXPECT_EQ(pc::Display().pixel_generation, generation);  // nothing drawn
  WriteTeletype(MakeLengthPrefixed("ab\b").data(), 1);
  EXPECT_EQ(pc::Display().cursor_column, 1);
  WriteTeletype(MakeLengthPrefixed("\r\n").data(), 1);
  EXPECT_EQ(pc::Display().cursor_row, 1);
  EXPECT_EQ(pc::Display().cursor_column, 0);
  WriteTeletype(MakeLengthPrefixed("").data(), 1);
  EXPECT_EQ(pc::Display().cursor_column, 0);
}

TEST_F(VideoTest, TextModeTeletypeStoresTheCharacterAndKeepsTheAttribute) {
  SetTextMode();
  WriteTeletype(MakeLengthPrefixed("Hi").data(), 0x4E);
  EXPECT_EQ(TextChar(0, 0), 'H');
  EXPECT_EQ(TextChar(0, 1), 'i');
  EXPECT_EQ(pc::Display().text[1], 0x07);
  EXPECT_EQ(pc::TextModeOutput(), "Hi");
  // Past row 24 the text screen scrolls.
  std::array<uint8_t, 26> feeds{};
  feeds.fill(0x0A);
  feeds[0] = 25;
  WriteTeletype(feeds.data(), 7);
  EXPECT_EQ(pc::Display().cursor_row, 24);
  EXPECT_EQ(TextChar(0, 0), ' ');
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

// A real-time host wakes up late, here after the sync pulse is already over. The PC must
// still see every retrace: each wait ends exactly at its edge.
class LateHost : public HeadlessHost {
 public:
  uint64_t Now() override { return now_; }
  void WaitUntil(uint64_t deadline) override {
    if (deadline > now_) now_ = deadline + 2 * pc::kClocksPerSync;
  }

 private:
  uint64_t now_ = 0;
};

TEST(VideoLateHost, NoRetraceIsMissedWhenTheHostWakesLate) {
  LateHost host;
  ResetIntroGlobals();
  pc::PowerOn(host, "");
  for (uint64_t n = 1; n <= 10; ++n) {
    WaitRetrace();
    ASSERT_EQ(pc::Clock(), pc::RetraceStart(n));
  }
  EXPECT_EQ(host.LastRetrace(), 10u);
}

TEST(Timeline, SyncPulseIsTwoLinesAtEachFrameStart) {
  EXPECT_FALSE(pc::InVerticalSync(0));
  EXPECT_FALSE(pc::InVerticalSync(pc::kClocksPerFrame - 1));
  EXPECT_TRUE(pc::InVerticalSync(pc::kClocksPerFrame));
  EXPECT_TRUE(pc::InVerticalSync(pc::kClocksPerFrame + 1599));
  EXPECT_FALSE(pc::InVerticalSync(pc::kClocksPerFrame + 1600));
  // 59.94 Hz: 1001/60000 s per frame.
  EXPECT_EQ(pc::ClocksToNanoseconds(pc::kClocksPerFrame), 16'683'217u);
}

}  // namespace
