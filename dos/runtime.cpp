// What the compiler calls on its own: memset for zeroed arrays, and the 64-bit unsigned
// remainder, which i386 code takes from a helper. libgcc's helpers are 32-bit protected-mode
// code, so these are built with the rest.
#include <cstddef>
#include <cstdint>

extern "C" {

// REP STOSB, with ES the program's segment as DS is: a loop here could be compiled back into
// a call of memset.
void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  if (d >> 32 == 0) {
    // Two 32-bit divisions: the high word's remainder carries into the low word's.
    uint32_t high = uint32_t(n >> 32), low = uint32_t(n), remainder = 0;
    asm("divl %[d]" : "+a"(high), "+d"(remainder) : [d] "rm"(uint32_t(d)));
    asm("divl %[d]" : "+a"(low), "+d"(remainder) : [d] "rm"(uint32_t(d)));
    return remainder;
  }
  // A divisor of 33 to 64 bits: shift and subtract, a bit of the dividend at a time.
  uint64_t remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = remainder >> 63;
    remainder = remainder << 1 | (n >> bit & 1);
    if (carry || remainder >= d) remainder -= d;
  }
  return remainder;
}
}
