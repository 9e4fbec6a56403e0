// The VGA's attribute controller: 16 palette registers that map a pixel's colour index to
// the DAC register it shows. A mode set loads the BIOS's standard map, in which indices 0 to
// 5 show DAC registers 0 to 5, index 6 shows 14h (brown) and 8 to 15 show 38h to 3Fh; the
// values follow IBM's VGA technical reference for the 16-colour modes. Left out: the mode,
// overscan, colour plane enable, pixel panning and colour select registers, and port 3C0h
// itself: the program never writes them.
#include <array>

#include "pc/devices.h"

namespace pc {
namespace {

std::array<uint8_t, 16> attribute_map;
uint64_t palette_generation;

constexpr std::array<uint8_t, 16> kStandardAttributeMap = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

void ResetAttributeController() {
  attribute_map = kStandardAttributeMap;
  palette_generation = 0;
}

void LoadStandardAttributeMap() {
  attribute_map = kStandardAttributeMap;
  ++palette_generation;
}

uint8_t AttributeRegister(uint8_t index) {
  return attribute_map[index & 0x0F];
}

void NoteDacChange(uint8_t index) {
  for (uint8_t mapped : attribute_map) {
    if (mapped == index) {
      ++palette_generation;
      return;
    }
  }
}

uint64_t PaletteGeneration() {
  return palette_generation;
}

}  // namespace pc
