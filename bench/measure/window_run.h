// The window host on an X display: the time until its window shows the picture, then, after
// a key that cuts the fades short, its CPU time over some seconds of the animation (kind 4).
#pragma once

#include <sys/types.h>

#include <string>

#include "figures.h"

// `display`: an X display of this program's own (":N") on a black root window. `server`: the
// X server's process, whose CPU time is noted too; 0 for none.
Figures MeasureWindow(const std::string& adintro, const std::string& display, pid_t server,
                      double seconds);
