/*
 * Turns display frames into terminal escape sequences, sending only what differs from the frame
 * before. Render reclassifies the cells whose pixels changed, reduces each colour to a key for the
 * colour mode, and compares character and key with what each cell last showed. The cursor,
 * foreground, background and palette members mirror the terminal's own state, so everything
 * appended must reach the terminal in order, and nothing else may move its cursor or change its
 * colours between frames. Place discards enough of that record to force a full redraw.
 */
#include "host/terminal/terminal_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/cp437.h"

namespace {

constexpr int kColumns = pc::kTextColumns;
constexpr int kBandBytes = pc::kScreenWidth * pc::kCellHeight;  // one row of cells

// The 256-colour palette's cube levels and grey ramp (entries 16 to 231 and 232 to 255).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The limits lie midway between levels: 48 between 0 and 95, 115 between 95 and 135. From there
// the levels are 40 apart, so 154 gives 2 (135) and 155 gives 3 (175).
int NearestCubeLevel(int v) {
  return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
}

int Square(int v) {
  return v * v;
}

// Picks the nearer of the best cube colour and the best grey, the cube on a tie. For 128, 128, 128
// the cube offers 135 at distance 147, while grey 12 is exactly 128, so the result is 244.
int Cube256(const pc::Rgb& c) {
  const int r = NearestCubeLevel(c.r), g = NearestCubeLevel(c.g), b = NearestCubeLevel(c.b);
  const int cube_distance =
      Square(kCubeLevels[r] - c.r) + Square(kCubeLevels[g] - c.g) + Square(kCubeLevels[b] - c.b);
  const int average = (c.r + c.g + c.b) / 3;
  const int grey = average < 8 ? 0 : average > 238 ? 23 : (average - 3) / 10;
  const int level = 8 + 10 * grey;
  const int grey_distance = Square(level - c.r) + Square(level - c.g) + Square(level - c.b);
  return grey_distance < cube_distance ? 232 + grey : 16 + 36 * r + 6 * g + b;
}

// snprintf returns the length before truncation, so the formatted text must stay below 48 bytes;
// the longest palette sequence takes 21.
void AppendFormat(std::string& out, const char* format, int a, int b = 0, int c = 0, int d = 0) {
  char buffer[48];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
  out.append(buffer, size_t(n));
}

bool CellDiffers(const uint8_t* a, const uint8_t* b) {
  for (int y = 0; y < pc::kCellHeight; ++y) {
    if (std::memcmp(a + y * pc::kScreenWidth, b + y * pc::kScreenWidth, pc::kCellWidth) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Forgetting the known palette entries makes the next frame send those it uses again.
void TerminalRenderer::Place(int top, int left) {
  top_ = top;
  left_ = left;
  redraw_all_ = true;
  entries_known_ = 0;
}

// Classifies again only the cells whose pixels changed, row of cells by row of cells.
void TerminalRenderer::UpdateCells(const uint8_t* pixels) {
  if (pixels_.empty()) pixels_.resize(size_t(pc::kScreenWidth) * pc::kScreenHeight);
  for (int row = 0; row < pc::kGraphicsRows; ++row) {
    const size_t band = size_t(row) * kBandBytes;
    if (have_pixels_ && std::memcmp(&pixels_[band], pixels + band, kBandBytes) == 0) continue;
    for (int column = 0; column < kColumns; ++column) {
      const size_t corner = band + size_t(column) * pc::kCellWidth;
      if (have_pixels_ && !CellDiffers(&pixels_[corner], pixels + corner)) continue;
      cells_[size_t(row * kColumns + column)] = ClassifyCell(pixels, row, column);
    }
    // Copied only after the whole band is compared, since CellDiffers needs the old pixels until
    // then.
    std::memcpy(&pixels_[band], pixels + band, kBandBytes);
  }
  have_pixels_ = true;
}

// In palette mode the key is the index, so a fade changes no key and repaints no cell. In the
// other modes the key follows the colour itself, so a changed colour makes its cells differ.
uint32_t TerminalRenderer::ColourKey(const pc::Rgb& rgb, int index) const {
  switch (mode_) {
    case ColourMode::kPalette:
      return uint32_t(index);
    case ColourMode::kTrueColour:
      return uint32_t(rgb.r) << 16 | uint32_t(rgb.g) << 8 | rgb.b;
    case ColourMode::kCube256:
      return uint32_t(Cube256(rgb));
  }
  return 0;
}

// OSC 4 for each palette entry that the frame shows and the terminal has wrong. Entries that
// nothing shows wait until a cell (or the background, entry 0) uses them.
void TerminalRenderer::AppendPaletteChanges(const pc::DisplayView& view, std::string& out) {
  // Bit 0 is set from the start because the background needs entry 0 even when no cell names it.
  uint16_t used = 1;
  for (const Cell& cell : cells_) {
    if (cell.colour != Cell::kNoColour) used |= uint16_t(1u << cell.colour);
  }
  for (int i = 0; i < 16; ++i) {
    const uint16_t bit = uint16_t(1u << i);
    if (!(used & bit)) continue;
    if ((entries_known_ & bit) && entries_[size_t(i)] == view.colours[size_t(i)]) continue;
    const pc::Rgb& c = view.colours[size_t(i)];
    AppendFormat(out, "\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", i, c.r, c.g, c.b);
    entries_[size_t(i)] = c;
    entries_known_ |= bit;
  }
}

void TerminalRenderer::AppendColour(uint32_t key, bool background, std::string& out) {
  const int layer = background ? 4 : 3;
  switch (mode_) {
    case ColourMode::kPalette:
      // Entries 0 to 7 as SGR 30-37 / 40-47, 8 to 15 as 90-97 / 100-107.
      if (key < 8) {
        AppendFormat(out, "\x1b[%d%dm", layer, int(key));
      } else {
        // Key 9 gives 91 as foreground and 101 as background.
        AppendFormat(out, "\x1b[%dm", (layer + 6) * 10 + int(key) - 8);
      }
      return;
    case ColourMode::kTrueColour:
      AppendFormat(out, "\x1b[%d8;2;%d;%d;%dm", layer, int(key >> 16), int(key >> 8 & 0xFF),
                   int(key & 0xFF));
      return;
    case ColourMode::kCube256:
      AppendFormat(out, "\x1b[%d8;5;%dm", layer, int(key));
      return;
  }
}

// Moves to a cell of the grid, with a short relative step when it lies to the right on the same
// row. Absolute positions count from 1, hence the added ones. A cursor row of -1 means unknown and
// leads to an absolute move.
void TerminalRenderer::AppendMove(int cell, std::string& out) {
  const int row = top_ + cell / kColumns, column = left_ + cell % kColumns;
  if (row == cursor_row_ && column == cursor_column_) return;
  if (row == cursor_row_ && column > cursor_column_) {
    const int gap = column - cursor_column_;
    if (gap == 1) {
      out += "\x1b[C";
    } else {
      AppendFormat(out, "\x1b[%dC", gap);
    }
  } else {
    AppendFormat(out, "\x1b[%d;%dH", row + 1, column + 1);
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

// The cells that differ from what is shown, one colour after another (the colour already
// set first), each colour's cells in screen order; blank cells show only the background and
// go with the first colour.
void TerminalRenderer::AppendChangedCells(const std::array<uint32_t, 16>& keys, std::string& out) {
  std::vector<int> changed;
  std::vector<uint32_t> colours;
  bool current_colour_used = false;
  for (int i = 0; i < kCells; ++i) {
    const Cell& cell = cells_[size_t(i)];
    const uint32_t key = cell.colour == Cell::kNoColour ? kNoKey : keys[cell.colour];
    const Shown wanted{cell.character, key};
    if (shown_[size_t(i)] == wanted) continue;
    changed.push_back(i);
    if (key == kNoKey) continue;
    if (key == foreground_) {
      current_colour_used = true;
    } else if (std::find(colours.begin(), colours.end(), key) == colours.end()) {
      colours.push_back(key);
    }
  }
  // Starting with the colour already set saves a sequence. With no colours at all, this entry
  // still provides the one pass that changed blank cells need.
  if (current_colour_used || colours.empty()) colours.insert(colours.begin(), foreground_);
  bool blanks_done = false;
  for (const uint32_t colour : colours) {
    bool colour_set = colour == foreground_;
    for (const int i : changed) {
      const Cell& cell = cells_[size_t(i)];
      const uint32_t key = cell.colour == Cell::kNoColour ? kNoKey : keys[cell.colour];
      // A coloured cell waits for its own colour's pass; a blank one is written in the first pass
      // only.
      if (key != colour && (key != kNoKey || blanks_done)) continue;
      if (!colour_set) {
        AppendColour(colour, false, out);
        foreground_ = colour;
        colour_set = true;
      }
      AppendMove(i, out);
      pc::AppendUtf8(out, cell.character);
      shown_[size_t(i)] = {cell.character, key};
      // Past the grid's last column the terminal may hold the cursor there to wrap; no cell
      // lies to the right of it, so the next cell is always reached by an absolute move.
      ++cursor_column_;
    }
    blanks_done = true;
  }
}

void TerminalRenderer::Render(const pc::DisplayView& view, std::string& out) {
  // An unchanged generation skips the pixel comparison, but the keys below are still computed, as
  // colours can change without the pixels.
  if (!have_pixels_ || view.pixel_generation != pixel_generation_) {
    UpdateCells(view.pixels);
    pixel_generation_ = view.pixel_generation;
  }
  std::array<uint32_t, 16> keys;
  for (int i = 0; i < 16; ++i) keys[size_t(i)] = ColourKey(view.colours[size_t(i)], i);

  std::string frame;
  if (mode_ == ColourMode::kPalette) AppendPaletteChanges(view, frame);
  // In palette mode keys[0] stays 0, so a new background colour arrives through entry 0 without a
  // redraw. In the other modes it changes the key, and the whole grid starts over.
  if (redraw_all_ || keys[0] != background_) {
    // The reset comes before the erase, so the screen clears to the terminal's default background;
    // the frame's background is set only afterwards. The reset also drops the foreground, which is
    // why it becomes unknown below.
    frame += "\x1b[0m\x1b[2J";
    AppendColour(keys[0], true, frame);
    background_ = keys[0];
    foreground_ = kNoKey;
    cursor_row_ = -1;
    shown_.fill({});
    redraw_all_ = false;
  }
  AppendChangedCells(keys, frame);
  if (frame.empty()) return;
  // Between these two marks a terminal with synchronized output holds back its display, so no
  // half-drawn frame shows.
  if (synchronized_) out += "\x1b[?2026h";
  out += frame;
  if (synchronized_) out += "\x1b[?2026l";
}
