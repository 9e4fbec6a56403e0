// The strip below the picture (the grid's rows 21 to 29, pixel rows 336 to 479, where the dots
// turn) on a terminal with fewer rows than the grid's 30: in the 3 to 8 rows left under the
// picture, as braille with the strip's aspect kept. Each dot stands for a square block of
// pixels larger than the grid's 4 x 4, raised when any pixel of it is lit, so that the strip is
// narrower than the 80 columns and centred under the picture. A row of text at the strip's top
// (the credits line) stays readable: it keeps its cells as in the grid, and the pixels below it
// go into the rows that are left.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/terminal/cell.h"

class SmallStrip {
 public:
  static constexpr int kFewestRows = 3;  // 24 rows of the terminal

  explicit SmallStrip(int rows);  // kFewestRows to 8

  int Rows() const { return rows_; }
  // The strip's cells of `pixels` (640 x 480 colour indices): Rows() x 80 cells, row-major.
  void Classify(const uint8_t* pixels, std::vector<Cell>& cells);

 private:
  // Pixel rows squeezed into terminal rows: which dot row and dot column each pixel is in.
  struct Band {
    int first_pixel_row = 0, pixel_rows = 0;
    int first_row = 0;                // the terminal row of its first dots, in the strip
    int left = 0;                     // the column of its first dots
    std::vector<int16_t> dot_row;     // by pixel row of the band
    std::vector<int16_t> dot_column;  // by pixel column
  };
  static Band MakeBand(int first_pixel_row, int pixel_rows, int first_row, int rows);
  void Squeeze(const uint8_t* pixels, const Band& band, std::vector<Cell>& cells);

  int rows_;
  Band whole_;       // the strip in all the rows
  Band below_text_;  // the strip under its first row of cells, in the rows but the first
  // By cell of a band, kept from frame to frame: its raised dots and its lit pixels' colours.
  std::vector<uint8_t> dots_;
  std::vector<std::array<uint16_t, 16>> counts_;
};
