// The services of the emulated PC as a DOS program sees them: I/O ports, the BIOS video and
// keyboard interrupts, DOS interrupt 21h and the program segment prefix. This header is the
// only part of the PC that the intro includes.
#pragma once

#include <cstdint>

namespace pc {

// The CPU registers that the interrupt services read and write. A buffer address (DS:DX)
// is a plain pointer; the flags are the two that the services report through.
struct Registers {
  uint8_t ah = 0, al = 0;
  uint8_t bh = 0, bl = 0;
  uint8_t ch = 0, cl = 0;
  uint8_t dh = 0, dl = 0;
  const uint8_t* ds_dx = nullptr;
  bool zf = false;
  bool cf = false;

  uint16_t ax() const { return uint16_t(ah << 8 | al); }
  uint16_t bx() const { return uint16_t(bh << 8 | bl); }
  uint16_t cx() const { return uint16_t(ch << 8 | cl); }
  uint16_t dx() const { return uint16_t(dh << 8 | dl); }
  void SetAx(uint16_t v) { ah = uint8_t(v >> 8), al = uint8_t(v); }
  void SetBx(uint16_t v) { bh = uint8_t(v >> 8), bl = uint8_t(v); }
  void SetCx(uint16_t v) { ch = uint8_t(v >> 8), cl = uint8_t(v); }
  void SetDx(uint16_t v) { dh = uint8_t(v >> 8), dl = uint8_t(v); }
};

// OUT and IN instructions: 3C8h DAC write index, 3C9h DAC data, 3DAh input status 1.
void Out(uint16_t port, uint8_t value);
uint8_t In(uint16_t port);

// Software interrupts.
void Int10h(Registers& r);  // BIOS video
void Int16h(Registers& r);  // BIOS keyboard
void Int21h(Registers& r);  // DOS

// The program segment prefix: 256 bytes, the command tail at offset 80h as DOS leaves it
// (length byte, the characters, a carriage return).
const uint8_t* ProgramSegmentPrefix();

}  // namespace pc
