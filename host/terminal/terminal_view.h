// The terminal's graphics view as a host takes it and gives it back, and where the 80 x 30
// grid sits on the terminal's screen.
#pragma once

#include <string_view>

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
