// Eight neighbouring pixels of colour indices as one 64-bit word, so that the image encoders
// pass over runs of one colour (mostly black) eight pixels at a step.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint64_t kEveryByte = 0x0101010101010101;

inline uint64_t LoadEightPixels(const uint8_t* pixels) {
  uint64_t word;
  std::memcpy(&word, pixels, sizeof word);
  return word;
}
