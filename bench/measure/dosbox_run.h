// DOSBox (Debian's dosbox) running ADINTRO.COM, the same intro built for DOS, on an X display:
// after a key that cuts the fades short, DOSBox's CPU time over some seconds of the animation
// (kind 4) and its peak memory, the figures the window host gives beside it.
#pragma once

#include <sys/types.h>

#include <string>

#include "figures.h"

// `display` and `server` as for MeasureWindow. `cycles` is DOSBox's [cpu] cycles setting,
// `scaler` its [render] scaler ("normal2x forced": 1280 x 960, the window host's size on a
// 1920 x 1080 display).
Figures MeasureDosbox(const std::string& program, const std::string& display, pid_t server,
                      double seconds, const std::string& cycles, const std::string& scaler);
