// The strip of the screen below the picture (the grid's rows 21 to 29, where the dots turn) as
// an image in the terminal's own pixels, for the terminals that draw images. Nearest
// neighbour: each screen pixel becomes a whole block of terminal pixels, the blocks of one
// width or one more, evenly spread. Where a cell is smaller than 8 x 16 a terminal pixel covers
// several screen pixels and takes the highest colour index among them, so that a lone lit dot
// never vanishes.
#pragma once

#include <cstdint>
#include <vector>

#include "host/terminal_image/graphics_mode.h"
#include "pc/machine.h"

constexpr int kStripFirstRow = 21;  // of the 30 rows of the text grid
constexpr int kStripRows = pc::kGraphicsRows - kStripFirstRow;
constexpr int kStripTop = kStripFirstRow * pc::kCellHeight;  // the first screen pixel row
constexpr int kStripHeight = kStripRows * pc::kCellHeight;

// The largest cell the strip is scaled to: 80 such cells span 5,120 pixels, a 5K display's
// whole width; the strip's image is then 5,120 x 1,152. The terminal host takes a report of a
// larger cell for no real one and draws braille.
constexpr CellPixels kLargestCell = {64, 128};

// The strip's scaling to one cell size, worked out once, so that a frame costs only the
// copying.
class StripScaler {
 public:
  // A cell's sides are taken from 1 to kLargestCell's.
  explicit StripScaler(CellPixels cell);

  int Width() const { return width_; }  // in terminal pixels
  int Height() const { return height_; }
  // Replaces `image` with the strip of `screen` (640 x 480 colour indices) scaled, Width() x
  // Height() colour indices, row-major.
  void Scale(const uint8_t* screen, std::vector<uint8_t>& image) const;

 private:
  // The screen pixels one terminal pixel covers along an axis: `count` from `first`.
  struct Span {
    uint16_t first, count;
    bool operator==(const Span&) const = default;
  };

  static std::vector<Span> Spans(int source, int target);
  void ScaleRow(const uint8_t* source, uint8_t* target) const;

  int width_, height_;
  std::vector<Span> columns_, rows_;
  bool single_columns_;  // every terminal column covers one screen column
  // Then the first terminal column of each screen column, and the width after the last.
  std::vector<uint16_t> starts_;
};
