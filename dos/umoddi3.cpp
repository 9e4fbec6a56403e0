// The 64-bit unsigned remainder, which the compiler's i386 code takes from a helper. libgcc's
// helpers are 32-bit protected-mode code, so this one is built with the rest. (The native
// tests link it too: x86-64 has no helper of that name.)
#include <cstdint>

extern "C" uint64_t __umoddi3(uint64_t n, uint64_t d) {
  if (d >> 32 == 0) {
    // Two 32-bit divisions: the high word's remainder carries into the low word's.
    uint32_t high = uint32_t(n >> 32), low = uint32_t(n), remainder = 0;
    asm("divl %[d]" : "+a"(high), "+d"(remainder) : [d] "rm"(uint32_t(d)));
    asm("divl %[d]" : "+a"(low), "+d"(remainder) : [d] "rm"(uint32_t(d)));
    return remainder;
  }
  // A divisor of 33 to 64 bits: shift and subtract, a bit of the dividend at a time. The
  // remainder never exceeds the dividend's bits taken so far, at most 63 before the last
  // shift, so no shift overflows.
  uint64_t remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    remainder = remainder << 1 | (n >> bit & 1);
    if (remainder >= d) remainder -= d;
  }
  return remainder;
}
