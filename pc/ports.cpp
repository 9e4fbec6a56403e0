// The I/O ports the PC decodes: the DAC (3C8h, 3C9h) and input status register 1 (3DAh).
// Writes to other ports are ignored and reads of them return FFh, as on an empty bus.
#include "pc/devices.h"
#include "pc/pc.h"

namespace pc {

void Out(uint16_t port, uint8_t value) {
  BeginService();
  switch (port) {
    case 0x3C8:
      WriteDacIndex(value);
      break;
    case 0x3C9:
      WriteDacData(value);
      break;
    default:
      break;
  }
}

uint8_t In(uint16_t port) {
  if (port == 0x3DA) return ReadInputStatus1();
  BeginService();
  return 0xFF;
}

}  // namespace pc
