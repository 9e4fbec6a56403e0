#include "palette/cycle.h"

#include "video/video.h"

uint8_t RedLevel[5], GreenLevel[5], BlueLevel[5];
int16_t RedStep[5], GreenStep[5], BlueStep[5];
uint16_t CycleCounter;

namespace {

// Per entry 1 to 4. Green 4's upper bound lies below its lower one: below 30 it rises, from
// 30 up it falls, so once there it alternates 29 and 30.
constexpr uint8_t kRedUpper[5] = {0, 21, 15, 51, 42};
constexpr uint8_t kRedLower[5] = {0, 20, 10, 20, 30};
constexpr int16_t kRedStart[5] = {0, -1, -1, +1, +1};
constexpr uint8_t kGreenUpper[5] = {0, 32, 21, 30, 25};
constexpr uint8_t kGreenLower[5] = {0, 10, 10, 20, 30};
constexpr int16_t kGreenStart[5] = {0, +1, +1, +1, -1};
constexpr uint8_t kBlueUpper[5] = {0, 62, 62, 33, 42};
constexpr uint8_t kBlueLower[5] = {0, 12, 10, 20, 30};
constexpr int16_t kBlueStart[5] = {0, +1, -1, -1, +1};

// Above the upper bound the level turns down, below the lower one up (up wins where both
// hold); then it moves by its step, modulo 256.
void Bounce(uint8_t& level, int16_t& step, uint8_t upper, uint8_t lower) {
  if (level > upper) step = -1;
  if (level < lower) step = +1;
  level = uint8_t(level + step);
}

void MoveEntry(int n) {
  Bounce(RedLevel[n], RedStep[n], kRedUpper[n], kRedLower[n]);
  Bounce(GreenLevel[n], GreenStep[n], kGreenUpper[n], kGreenLower[n]);
  Bounce(BlueLevel[n], BlueStep[n], kBlueUpper[n], kBlueLower[n]);
}

}  // namespace

void StartColourCycle() {
  for (int n = 1; n <= 4; ++n) {
    RedStep[n] = kRedStart[n];
    GreenStep[n] = kGreenStart[n];
    BlueStep[n] = kBlueStart[n];
  }
  CycleCounter = 0;
}

void CycleColours() {
  for (uint8_t n = 1; n <= 4; ++n) SetDacColour(n, RedLevel[n], GreenLevel[n], BlueLevel[n]);
  SetDacColour(5, RedLevel[4], uint8_t(GreenLevel[3] + 20), BlueLevel[4]);
  for (int n = 1; n <= 3; ++n) MoveEntry(n);
  CycleCounter = uint16_t(CycleCounter + 1);
  if (CycleCounter % 3 == 0) {
    MoveEntry(4);
    CycleCounter = 0;
  }
}

void ResetPaletteGlobals() {
  for (int n = 0; n <= 4; ++n) {
    RedLevel[n] = GreenLevel[n] = BlueLevel[n] = 0;
    RedStep[n] = GreenStep[n] = BlueStep[n] = 0;
  }
  CycleCounter = 0;
}
