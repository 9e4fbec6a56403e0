// The VGA's 640 x 480 frame timing: 800 x 525 pixel clocks of 25.175 MHz per frame
// (59.94 Hz), the vertical sync pulse lasting 2 of the 525 lines. Retrace N begins N frame
// lengths after the program starts.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint64_t kPixelClockHz = 25'175'000;
constexpr uint64_t kClocksPerLine = 800;
constexpr uint64_t kClocksPerFrame = kClocksPerLine * 525;
constexpr uint64_t kClocksPerSync = kClocksPerLine * 2;

// Conversions between pixel clocks and nanoseconds (1 clock = 40000/1007 ns).
constexpr uint64_t ClocksToNanoseconds(uint64_t clocks) {
  return clocks * 40000 / 1007;
}
constexpr uint64_t NanosecondsToClocks(uint64_t ns) {
  return ns * 1007 / 40000;
}

// The start of retrace `number`, and the number of the last retrace begun at `clock`.
constexpr uint64_t RetraceStart(uint64_t number) {
  return number * kClocksPerFrame;
}
constexpr uint64_t RetracesBegunBy(uint64_t clock) {
  return clock / kClocksPerFrame;
}

// Bit 3 of input status register 1: set during the sync pulse of every retrace.
constexpr bool InVerticalSync(uint64_t clock) {
  return clock >= kClocksPerFrame && clock % kClocksPerFrame < kClocksPerSync;
}

// The first clock after `clock` at which bit 3 changes.
constexpr uint64_t NextSyncEdge(uint64_t clock) {
  const uint64_t phase = clock % kClocksPerFrame;
  if (InVerticalSync(clock)) return clock - phase + kClocksPerSync;
  return clock - phase + kClocksPerFrame;
}

}  // namespace pc
