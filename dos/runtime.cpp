// What the compiler calls on its own for zeroed arrays: memset.
#include <cstddef>

// REP STOSB, with ES the program's segment as DS is: a loop here could be compiled back into
// a call of memset.
extern "C" void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}
