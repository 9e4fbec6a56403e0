// The terminal's graphics view as a host takes it and gives it back, and where the 80 x 30
// grid sits on the terminal's screen.
#pragma once

#include <algorithm>
#include <string_view>

#include "host/terminal/small_strip.h"
#include "host/terminal_image/strip_image.h"
#include "pc/machine.h"

// The alternate screen, with the cursor hidden.
constexpr std::string_view kEnterGraphicsView = "\x1b[?1049h\x1b[?25l";
// Default colours, the cursor shown, the main screen again. A host that set palette entries
// puts them back first.
constexpr std::string_view kLeaveGraphicsView = "\x1b[0m\x1b[?25h\x1b[?1049l";

struct GridOrigin {
  int top, left;  // the terminal row and column (from 0) of the grid's top-left cell
};

// The grid of `grid_rows` rows (fewer than 30 where the strip below the picture is drawn
// smaller) centred on a screen of `columns` x `rows` cells that is large enough for it.
constexpr GridOrigin CentredGrid(int columns, int rows, int grid_rows = pc::kGraphicsRows) {
  return {(rows - grid_rows) / 2, (columns - pc::kTextColumns) / 2};
}

// The fewest rows the intro plays in: the picture's, and the strip below it made smaller.
constexpr int kFewestTerminalRows = kStripFirstRow + SmallStrip::kFewestRows;
static_assert(kFewestTerminalRows == 24);

// The grid on a screen of `columns` x `rows` cells, at least 80 x kFewestTerminalRows: the rows
// of the strip below the picture (its 9, or as many as are left under the picture), and
// where the grid of those rows sits, centred.
struct GridLayout {
  int strip_rows;
  GridOrigin origin;
};
constexpr GridLayout LayOutGrid(int columns, int rows) {
  const int strip_rows = std::min(kStripRows, rows - kStripFirstRow);
  return {strip_rows, CentredGrid(columns, rows, kStripFirstRow + strip_rows)};
}
