#include "host/common/time_of_day.h"

#include "pc/timeline.h"

pc::TimeOfDay TimeOfDayAfter(pc::TimeOfDay start, uint64_t clocks) {
  const uint64_t from =
      ((uint64_t(start.hours) * 60 + start.minutes) * 60 + start.seconds) * 100 + start.hundredths;
  const uint64_t elapsed = pc::ClocksToNanoseconds(clocks) / 10'000'000;
  const uint64_t t = (from + elapsed) % (24 * 60 * 60 * 100);
  return {uint8_t(t / 360000), uint8_t(t / 6000 % 60), uint8_t(t / 100 % 60), uint8_t(t % 100)};
}
