// What one 8 x 16 character cell of the 640 x 480 screen shows, as one terminal character: a
// glyph of the font when its lit pixels are exactly one glyph in one colour (blank cells are
// the space), else a braille pattern whose 2 x 4 dots stand for 4 x 4 pixel blocks, each dot
// raised when any pixel of its block is lit.
#pragma once

#include <cstdint>

// A braille pattern is U+2800 plus the bits of its raised dots, by the dot's row (0 to 3, top
// down) and column (0 to 1) in the cell: left column dots 1, 2, 3, 7, right column 4, 5, 6, 8.
constexpr char32_t kBrailleBlank = 0x2800;
constexpr uint8_t kBrailleDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

struct Cell {
  static constexpr uint8_t kNoColour = 0xFF;  // nothing lit: only the background shows

  char32_t character = U' ';
  uint8_t colour = kNoColour;  // the colour index of the lit pixels
  bool operator==(const Cell&) const = default;
};

// The cell at text `row` (0..29) and `column` (0..79) of `pixels` (640 x 480 colour indices).
// A braille cell takes the colour that most of its lit pixels have, the higher index on a tie.
Cell ClassifyCell(const uint8_t* pixels, int row, int column);
