#include "video/random.h"

#include "pc/pc.h"

uint64_t RandomState;

// The seed packs the four fields of int 21h AH=2Ch: hours, minutes, seconds, hundredths.
void SeedRandom() {
  pc::Registers r;
  r.ah = 0x2C;
  pc::Int21h(r);
  RandomState = uint64_t(r.ch) << 24 | uint64_t(r.cl) << 16 | uint64_t(r.dh) << 8 | r.dl;
}

namespace {

// SplitMix64: a Weyl sequence through a 64-bit mixing function.
uint64_t NextRandom() {
  RandomState += 0x9E3779B97F4A7C15u;
  uint64_t z = RandomState;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

}  // namespace

// Draws below the largest multiple of bound that fits in 64 bits are kept, so every result
// is exactly equally likely.
uint32_t RandomBelow(uint32_t bound) {
  const uint64_t reject_below = (0 - uint64_t(bound)) % bound;  // 2^64 mod bound
  uint64_t draw;
  do {
    draw = NextRandom();
  } while (draw < reject_below);
  return uint32_t(draw % bound);
}
