#include "host/terminal/cell.h"

#include <array>
#include <bit>
#include <cstring>

#include "host/terminal_image/pixel_words.h"
#include "pc/cp437.h"
#include "pc/font.h"
#include "pc/machine.h"

namespace {

using Glyph = std::array<uint8_t, pc::kCellHeight>;

// Code points by glyph, in an open-addressed table. Of codes with the same glyph the lowest
// wins (00h, 20h and FFh are all blank, and 00h shows as the space).
class GlyphTable {
 public:
  GlyphTable() {
    for (int code = 0; code < 256; ++code) {
      Glyph g;
      std::memcpy(g.data(), pc::kFont8x16[code], g.size());
      Slot& slot = slots_[IndexOf(g)];
      if (!slot.used) slot = {g, pc::Cp437ToUnicode(uint8_t(code)), true};
    }
  }
  // The character whose glyph `g` is, or 0.
  char32_t Character(const Glyph& g) const {
    const Slot& slot = slots_[IndexOf(g)];
    return slot.used ? slot.character : 0;
  }

 private:
  struct Slot {
    Glyph glyph{};
    char32_t character = 0;
    bool used = false;
  };
  static constexpr size_t kSlots = 1024;  // a power of two, well above 256

  // The slot that holds `g`, or the free one where it would go.
  size_t IndexOf(const Glyph& g) const {
    uint64_t top, bottom;
    std::memcpy(&top, g.data(), 8);
    std::memcpy(&bottom, g.data() + 8, 8);
    size_t i = size_t((top * 0x9E3779B97F4A7C15u) ^ (bottom * 0xC2B2AE3D27D4EB4Fu)) >> 54;
    while (slots_[i].used && slots_[i].glyph != g) i = (i + 1) % kSlots;
    return i;
  }

  std::array<Slot, kSlots> slots_;
};

// Eight pixels are read as one 64-bit word, the leftmost in the lowest byte.
static_assert(std::endian::native == std::endian::little);

// Bit 0 of each byte set where that pixel (a colour index 0 to 15) is lit.
uint64_t LitBytes(uint64_t eight) {
  return (eight | eight >> 1 | eight >> 2 | eight >> 3) & kEveryByte;
}

// Eight pixels as a row of the font (leftmost in bit 7): the multiplication moves the flag
// of byte i to bit 63 - i, without carries.
uint8_t LitPixels(uint64_t eight) {
  return uint8_t((LitBytes(eight) * 0x8040201008040201) >> 56);
}

// The colour most of the cell's lit pixels have, the higher index on a tie.
uint8_t MostLitColour(const uint8_t* top) {
  std::array<int, 16> count{};
  for (int y = 0; y < pc::kCellHeight; ++y) {
    for (int x = 0; x < pc::kCellWidth; ++x) ++count[top[y * pc::kScreenWidth + x] & 0x0F];
  }
  uint8_t colour = 1;
  for (int i = 2; i < 16; ++i) {
    if (count[size_t(i)] >= count[colour]) colour = uint8_t(i);
  }
  return colour;
}

}  // namespace

Cell ClassifyCell(const uint8_t* pixels, int row, int column) {
  const uint8_t* top =
      pixels + (row * pc::kCellHeight * pc::kScreenWidth) + column * pc::kCellWidth;
  Glyph lit;
  uint64_t rows[pc::kCellHeight];
  uint8_t colour = 0;
  for (int y = 0; y < pc::kCellHeight; ++y) {
    rows[y] = LoadEightPixels(top + y * pc::kScreenWidth);
    rows[y] &= kEveryByte * 0x0F;
    lit[size_t(y)] = LitPixels(rows[y]);
    if (colour == 0 && lit[size_t(y)])
      colour = uint8_t(rows[y] >> (8 * std::countl_zero(lit[size_t(y)])));
  }
  if (colour == 0) return {};
  // One colour when every lit pixel has the first one's.
  bool one_colour = true;
  for (int y = 0; y < pc::kCellHeight; ++y) {
    const uint64_t lit_bytes = LitBytes(rows[y]) * 0xFF;
    one_colour = one_colour && ((rows[y] ^ kEveryByte * colour) & lit_bytes) == 0;
  }
  if (one_colour) {
    static const GlyphTable table;
    if (const char32_t character = table.Character(lit)) return {character, colour};
  } else {
    colour = MostLitColour(top);
  }
  uint8_t braille = 0;
  for (int block = 0; block < 4; ++block) {
    const uint8_t* r = &lit[size_t(block * 4)];
    const uint8_t any = r[0] | r[1] | r[2] | r[3];
    if (any & 0xF0) braille |= kBrailleDot[block][0];
    if (any & 0x0F) braille |= kBrailleDot[block][1];
  }
  return {char32_t(kBrailleBlank + braille), colour};
}
