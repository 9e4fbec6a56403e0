// The display as RGB pixels: mode 12h as 640 x 480, text mode as 80 x 25 cells of 8 x 16
// (640 x 400), each colour index through the view's 16 colours.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, row by row
};

RgbImage RenderRgb(const pc::DisplayView& view);

// The text screen as colour indices (0..15) of 640 x 400 pixels, row by row: each cell's
// glyph in its foreground index on its background index (bit 7, blink, is left out).
std::vector<uint8_t> TextScreenIndices(const pc::DisplayView& view);
