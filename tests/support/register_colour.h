// What the display shows of a colour register, back in the DAC's 6-bit components.
#pragma once

#include <array>

#include "pc/machine.h"

using Rgb6 = std::array<int, 3>;

// Colour index n as its register's 6-bit components. After a mode set indices 0 to 5 show
// registers 0 to 5; the 8-bit conversion repeats the top bits, so a shift takes it back.
inline Rgb6 RegisterColour(int n) {
  const pc::Rgb c = pc::Display().colours[n];
  return {c.r >> 2, c.g >> 2, c.b >> 2};
}
