// The time of day on a clock that runs with the PC's: a start time advanced by the PC's time
// since then, for hosts whose clock of the day stands still when the PC's does.
#pragma once

#include <cstdint>

#include "pc/host.h"

// `start` advanced by `clocks` pixel clocks, to the hundredth, wrapping at midnight.
pc::TimeOfDay TimeOfDayAfter(pc::TimeOfDay start, uint64_t clocks);
