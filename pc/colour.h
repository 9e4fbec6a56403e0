// The one conversion of a 6-bit DAC component to 8 bits: 63 -> 255, 42 -> 170, 21 -> 85.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint8_t SixToEightBits(uint8_t v) {
  return uint8_t(v << 2 | v >> 4);
}

}  // namespace pc
