// The DAC's port protocol and the standard colours a mode set loads into it and into the
// attribute controller.
#include <array>

#include "tests/support/pc_fixture.h"

namespace {

using VgaDacTest = PcTest;

TEST_F(VgaDacTest, DacTakesIndexThenThreeComponentsAndMovesOn) {
  SetMode(0x12);
  pc::Out(0x3C8, 1);
  for (uint8_t v : {10, 20, 30, 40, 50, 0x7F}) pc::Out(0x3C9, v);  // registers 1 and 2
  EXPECT_EQ(Shown(1), (std::array<uint8_t, 3>{40, 81, 121}));      // 10, 20, 30 as 8 bits
  EXPECT_EQ(Shown(2), (std::array<uint8_t, 3>{162, 203, 255}));    // 40, 50, 7Fh & 3Fh = 63
  // A new index restarts at red; the wrap after register 255 reaches register 0.
  pc::Out(0x3C8, 255);
  for (int i = 0; i < 6; ++i) pc::Out(0x3C9, 63);
  EXPECT_EQ(Shown(0), (std::array<uint8_t, 3>{255, 255, 255}));
}

// A component keeps only its low six bits: 40h and 80h are black (kept whole, the 6-to-8-bit
// conversion would show them as 4 and 8), and 7Fh is full scale.
TEST_F(VgaDacTest, AComponentKeepsItsLowSixBits) {
  SetMode(0x12);
  const struct {
    uint8_t written, shown;
  } cases[] = {{0x40, 0}, {0x41, 4}, {0x80, 0}, {0xC0 | 21, 85}, {0x7F, 255}, {0xFF, 255}};
  for (const auto& c : cases) {
    WriteDac(1, c.written, c.written, c.written);
    EXPECT_EQ(Shown(1), (std::array<uint8_t, 3>{c.shown, c.shown, c.shown})) << int(c.written);
  }
}

TEST_F(VgaDacTest, AWriteThatChangesNothingLeavesThePaletteAsItWas) {
  SetMode(0x12);
  WriteDac(1, 10, 20, 30);
  const uint64_t palette = pc::Display().palette_generation;
  WriteDac(1, 10, 20, 30);
  WriteDac(1, 0x40 | 10, 0x80 | 20, 0xC0 | 30);  // the same low six bits
  WriteDac(0x40, 1, 2, 3);                       // a register no colour index shows
  EXPECT_EQ(pc::Display().palette_generation, palette);
  WriteDac(1, 10, 20, 31);
  EXPECT_GT(pc::Display().palette_generation, palette);
}

}  // namespace
