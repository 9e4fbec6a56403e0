// The terminal host on a pseudo-terminal that this program plays the terminal of: it answers
// the host's start-up queries, presses a key that cuts the fades short, then records the
// host's output and CPU time over some seconds of the animation (kind 4).
#pragma once

#include <string>

#include "figures.h"

// `palette`: answers all 16 palette queries and the one for synchronized output, so that the
// host sets palette entries and brackets each frame; else answers only the device attributes
// query and runs the host with COLORTERM=truecolor, so that it sends 24-bit colours.
Figures MeasureTerminal(const std::string& adintro, bool palette, double seconds);
