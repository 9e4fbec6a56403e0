// What one 8 x 16 character cell of the 640 x 480 screen shows, as one terminal character: a
// glyph of the font when its lit pixels are exactly one glyph in one colour (blank cells are
// the space), else a braille pattern whose 2 x 4 dots stand for 4 x 4 pixel blocks, each dot
// raised when any pixel of its block is lit.
#pragma once

#include <cstdint>

struct Cell {
  static constexpr uint8_t kNoColour = 0xFF;  // nothing lit: only the background shows

  char32_t character = U' ';
  uint8_t colour = kNoColour;  // the colour index of the lit pixels
  bool operator==(const Cell&) const = default;
};

// The cell at text `row` (0..29) and `column` (0..79) of `pixels` (640 x 480 colour indices).
// A braille cell takes the colour that most of its lit pixels have, the higher index on a tie.
Cell ClassifyCell(const uint8_t* pixels, int row, int column);
