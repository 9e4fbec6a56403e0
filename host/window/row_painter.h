// One row of mode 12h colour indices painted into a 32-bit surface at a whole scale, each
// pixel a square of scale x scale, only where its index or its colour changed. The row goes
// in blocks of 16 pixels, each with the set of indices it shows, so a change of colours looks
// only at the blocks that show one of them. The wide form converts a block at a time with
// byte shuffles (a 16-entry table lookup per byte of the surface's pixel), writes whole
// 64-byte lines of the surface past the cache and fetches what the next row shows while it
// paints this one (a frame finds its memory cold: the program sleeps between frames); the
// plain form goes one pixel at a time and serves where the shuffles are missing.
#pragma once

#include <array>
#include <cstdint>

constexpr int kPaintBlock = 16;  // pixels
constexpr int kPaintBlocksPerRow = 640 / kPaintBlock;

// The 16 colours of a frame as surface pixels, and which changed since the frame before.
struct FrameColours {
  FrameColours(const std::array<uint32_t, 16>& pixels, uint16_t changed);

  std::array<uint32_t, 16> pixels;
  uint16_t changed;                              // bit i: colour i changed
  std::array<std::array<uint8_t, 16>, 4> bytes;  // byte k of each pixel, lowest first
  std::array<uint8_t, 16> changed_mask;          // 0xFF where the colour changed
};

// Where a row goes: its first surface line at the picture's left edge.
struct PaintTarget {
  uint8_t* line;
  int pitch;    // bytes from one surface line to the next
  int scale;    // 1 to 16
  int columns;  // the pixels that fit the surface, from the left (0 to 640)
};

// A row as the surface shows it: its 640 indices, and for each block bit i set when the block
// has index i.
struct ShownRow {
  uint8_t* indices;
  uint16_t* block_indices;
};

struct RowPaint {
  uint16_t indices = 0;  // bit i: the row shows index i
  bool painted = false;  // some pixel was painted
};

// Paints the pixels of the 640 indices of `row` (their low 4 bits) that differ from `shown`
// or show a changed colour, and records the row in `shown`. With `may_differ` false the
// caller knows the indices are those shown, and only colours are looked at.
RowPaint PaintRow(const uint8_t* row, bool may_differ, const ShownRow& shown,
                  const FrameColours& colours, const PaintTarget& target);
RowPaint PaintRowPlain(const uint8_t* row, bool may_differ, const ShownRow& shown,
                       const FrameColours& colours, const PaintTarget& target);
// True when PaintRow uses the byte shuffles on this processor.
bool PaintRowIsWide();
