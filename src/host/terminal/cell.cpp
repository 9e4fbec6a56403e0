/*
 * Turns one 8 x 16 block of pixels into a character and a colour for a terminal. A block lit in a
 * single colour is looked up in a table of the font's glyphs; mixed colours or an unknown shape
 * fall back to a braille pattern in the commonest colour.
 */
#include "host/terminal/cell.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "pc/cp437.h"
#include "pc/font.h"
#include "pc/machine.h"

namespace {

using Glyph = std::array<uint8_t, pc::kCellHeight>;

constexpr char32_t kBrailleBlank = 0x2800;
// Braille dot bits by block: left column dots 1, 2, 3, 7, right column dots 4, 5, 6, 8.
constexpr uint8_t kBrailleDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

struct GlyphHash {
  size_t operator()(const Glyph& g) const {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(g.data()), g.size()));
  }
};

// Code points by glyph. Of codes with the same glyph the lowest wins (00h, 20h and FFh are
// all blank, and 00h shows as the space).
const std::unordered_map<Glyph, char32_t, GlyphHash>& GlyphTable() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<Glyph, char32_t, GlyphHash>;
    // Counting down lets a lower code overwrite a higher one with the same glyph.
    for (int code = 255; code >= 0; --code) {
      Glyph g;
      for (int y = 0; y < pc::kCellHeight; ++y) g[size_t(y)] = pc::kFont8x16[code][y];
      (*t)[g] = pc::Cp437ToUnicode(uint8_t(code));
    }
    return t;
  }();
  return *table;
}

}  // namespace

Cell ClassifyCell(const uint8_t* pixels, int row, int column) {
  Glyph lit{};
  std::array<int, 16> count{};
  uint8_t braille = 0;
  const uint8_t* top =
      pixels + (row * pc::kCellHeight * pc::kScreenWidth) + column * pc::kCellWidth;
  for (int y = 0; y < pc::kCellHeight; ++y) {
    const uint8_t* line = top + y * pc::kScreenWidth;
    for (int x = 0; x < pc::kCellWidth; ++x) {
      const uint8_t index = line[x] & 0x0F;
      if (index == 0) continue;
      lit[size_t(y)] |= uint8_t(0x80 >> x);
      ++count[index];
      // Each dot covers 4 x 4 pixels and one lit pixel sets it: x = 5, y = 9 gives
      // kBrailleDot[2][1], 0x20.
      braille |= kBrailleDot[y / 4][x / 4];
    }
  }
  if (braille == 0) return {};
  uint8_t colour = 0;
  int colours_lit = 0;
  for (int i = 1; i < 16; ++i) {
    if (count[size_t(i)] == 0) continue;
    ++colours_lit;
    // Index 0 is never counted, so the first lit colour replaces it; on a tie the higher index
    // wins.
    if (count[size_t(i)] >= count[colour]) colour = uint8_t(i);
  }
  if (colours_lit == 1) {
    const auto& table = GlyphTable();
    const auto glyph = table.find(lit);
    if (glyph != table.end()) return {glyph->second, colour};
  }
  return {char32_t(kBrailleBlank + braille), colour};
}
