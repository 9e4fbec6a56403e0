// The figures of a program in an X display's window over a span of its animation.
#pragma once

#include <sys/types.h>

#include "figures.h"

// Waits `seconds` and gives `figures` the CPU share of `pid` over them and its peak memory, and
// its note the CPU share of `server`, the X server (0: none), over the same seconds.
void MeasureSpan(Figures& figures, pid_t pid, pid_t server, double seconds);
