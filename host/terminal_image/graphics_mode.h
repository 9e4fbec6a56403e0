// How the terminal host draws the strip of the screen below the picture (pixel rows 336 to
// 479, the grid's rows 21 to 29), where the dots turn: as braille characters, or as an image
// in the terminal's own pixels where the terminal draws images.
#pragma once

enum class GraphicsMode {
  kBraille,  // 2 x 4 braille dots a cell, each dot a 4 x 4 block of screen pixels
  kSixel,    // a sixel image
  kKitty,    // the kitty graphics protocol
};

// The size of one character cell in the terminal's pixels; 0 x 0 when it is not known.
struct CellPixels {
  int width = 0, height = 0;
  bool Known() const { return width > 0 && height > 0; }
  bool operator==(const CellPixels&) const = default;
};
