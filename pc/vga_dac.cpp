// The VGA's DAC: 256 colour registers of red, green and blue, 6 bits each. An OUT to 3C8h
// sets the write index; each OUT to 3C9h stores the next component of that register, and
// after blue the index moves to the next register, wrapping at 256. The read index (3C7h)
// and the pixel mask (3C6h) are left out: the program does not use them.
#include <cstring>

#include "pc/devices.h"

namespace pc {
namespace {

uint8_t registers[256][3];
uint8_t write_index;
uint8_t component;  // 0 red, 1 green, 2 blue

}  // namespace

void ResetDac() {
  std::memset(registers, 0, sizeof registers);
  write_index = 0;
  component = 0;
}

// The BIOS's 64-colour EGA table that a 16-colour mode set loads, as IBM's VGA technical
// reference gives it: in register i, bits 0 to 2 (primary blue, green, red) add 42 (2/3 of
// full scale) and bits 3 to 5 (the secondary, low-intensity bits) add 21.
void LoadStandardDac() {
  for (int i = 0; i < 64; ++i) {
    registers[i][0] = uint8_t(42 * (i >> 2 & 1) + 21 * (i >> 5 & 1));
    registers[i][1] = uint8_t(42 * (i >> 1 & 1) + 21 * (i >> 4 & 1));
    registers[i][2] = uint8_t(42 * (i & 1) + 21 * (i >> 3 & 1));
    NoteDacChange(uint8_t(i));
  }
}

void WriteDacIndex(uint8_t index) {
  write_index = index;
  component = 0;
}

void WriteDacData(uint8_t value) {
  uint8_t& stored = registers[write_index][component];
  if (stored != (value & 0x3F)) {
    stored = value & 0x3F;
    NoteDacChange(write_index);
  }
  if (++component == 3) {
    component = 0;
    ++write_index;  // wraps at 256
  }
}

const uint8_t* DacRegister(uint8_t index) {
  return registers[index];
}

}  // namespace pc
