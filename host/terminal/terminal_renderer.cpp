#include "host/terminal/terminal_renderer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "host/posix/ascii_text.h"
#include "host/terminal_image/pixel_words.h"
#include "pc/cp437.h"

namespace {

constexpr int kColumns = pc::kTextColumns;
constexpr int kBandBytes = pc::kScreenWidth * pc::kCellHeight;  // one row of cells

// The 256-colour palette's cube levels and grey ramp (entries 16 to 231 and 232 to 255).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestCubeLevel(int v) {
  return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
}

int Square(int v) {
  return v * v;
}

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

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, size_t(end - digits));
}

// CSI, the numbers separated by ';', the final character.
void AppendCsi(std::string& out, std::initializer_list<int> numbers, char final) {
  out += "\x1b[";
  bool first = true;
  for (const int n : numbers) {
    if (!first) out += ';';
    AppendNumber(out, n);
    first = false;
  }
  out += final;
}

// rgb:rr/gg/bb, the colour form of OSC 4 and OSC 11.
void AppendRgb(std::string& out, const pc::Rgb& c) {
  out += "rgb:";
  const uint8_t components[3] = {c.r, c.g, c.b};
  for (int k = 0; k < 3; ++k) {
    if (k > 0) out += '/';
    out += kHexDigits[components[k] >> 4];
    out += kHexDigits[components[k] & 0x0F];
  }
}

// Some terminals (xterm) show a palette change only once more output follows it; this
// sequence changes nothing (the renderer sets neither bold nor faint).
constexpr std::string_view kRepaint = "\x1b[22m";

}  // namespace

void TerminalRenderer::SetStripImage(GraphicsMode mode, CellPixels cell) {
  strip_.Set(mode, cell);
  mode_ = asked_mode_ == ColourMode::kPalette && strip_.PaletteChangesBlankIt()
              ? ColourMode::kTrueColour
              : asked_mode_;
  redraw_all_ = true;
  have_pixels_ = false;  // the strip's cells are classified anew
}

void TerminalRenderer::SetStripRows(int rows) {
  small_strip_.reset();
  if (rows < kStripRows) small_strip_.emplace(rows);
  grid_rows_ = kStripFirstRow + rows;
  // Cells that are not on the terminal any more are blank: no colour counts them.
  cells_.fill({});
  cells_in_colour_.fill(0);
  dirty_.clear();
  all_cells_.clear();
  redraw_all_ = true;
  have_pixels_ = false;
}

void TerminalRenderer::Place(int top, int left) {
  top_ = top;
  left_ = left;
  redraw_all_ = true;
  entries_known_ = 0;
  default_known_ = false;
}

// Classifies again only the cells whose pixels changed: in the rows of cells that the PC
// reports changed, each line of 640 pixels is compared as a whole first (most are as they
// were), and a line that differs cell by cell, a cell's 8 pixels as one 64-bit word. Cells
// that now show something else are noted for the next frame.
void TerminalRenderer::UpdateCells(const pc::DisplayView& view) {
  const uint8_t* pixels = view.pixels;
  if (pixels_.empty()) pixels_.resize(size_t(pc::kScreenWidth) * pc::kScreenHeight);
  const int cell_rows = small_strip_ ? kStripFirstRow : pc::kGraphicsRows;
  for (int row = 0; row < cell_rows; ++row) {
    if (have_pixels_ && view.row_generations[row] == row_generations_[size_t(row)]) continue;
    row_generations_[size_t(row)] = view.row_generations[row];
    // Under the strip's image the cells stay blank, as the first look at the pixels left them.
    const bool image_row = strip_.Active() && row >= kStripFirstRow;
    if (image_row && have_pixels_) continue;
    std::array<bool, kColumns> changed;
    changed.fill(!have_pixels_);
    bool any = !have_pixels_;
    for (int y = 0; y < pc::kCellHeight; ++y) {
      const size_t line = size_t(row) * kBandBytes + size_t(y) * pc::kScreenWidth;
      const uint8_t* now = pixels + line;
      uint8_t* before = &pixels_[line];
      if (std::memcmp(now, before, pc::kScreenWidth) == 0) continue;
      for (int column = 0; column < kColumns; ++column) {
        const size_t at = size_t(column) * pc::kCellWidth;
        if (LoadEightPixels(now + at) != LoadEightPixels(before + at))
          changed[size_t(column)] = any = true;
      }
      std::memcpy(before, now, pc::kScreenWidth);
    }
    if (!any) continue;
    for (int column = 0; column < kColumns; ++column) {
      if (!changed[size_t(column)]) continue;
      const int i = row * kColumns + column;
      NoteCell(i, image_row ? Cell{} : ClassifyCell(pixels, row, column));
    }
  }
  if (small_strip_) UpdateSmallStrip(view);
  have_pixels_ = true;
}

// The small strip is classified anew as a whole whenever one of its pixel rows changed.
void TerminalRenderer::UpdateSmallStrip(const pc::DisplayView& view) {
  bool changed = !have_pixels_;
  for (int row = kStripFirstRow; row < pc::kGraphicsRows; ++row) {
    changed |= view.row_generations[row] != row_generations_[size_t(row)];
    row_generations_[size_t(row)] = view.row_generations[row];
  }
  if (!changed) return;
  small_strip_->Classify(view.pixels, strip_cells_);
  for (size_t k = 0; k < strip_cells_.size(); ++k) {
    NoteCell(kStripFirstRow * kColumns + int(k), strip_cells_[k]);
  }
}

// Cell `i` shows `cell` in the next frame.
void TerminalRenderer::NoteCell(int i, const Cell& cell) {
  Cell& old = cells_[size_t(i)];
  if (cell == old) return;
  if (old.colour != Cell::kNoColour) --cells_in_colour_[old.colour];
  if (cell.colour != Cell::kNoColour) ++cells_in_colour_[cell.colour];
  old = cell;
  dirty_.push_back(i);
}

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
  for (int i = 0; i < 16; ++i) {
    const uint16_t bit = uint16_t(1u << i);
    if (i != 0 && cells_in_colour_[size_t(i)] == 0) continue;
    if ((entries_known_ & bit) && entries_[size_t(i)] == view.colours[size_t(i)]) continue;
    const pc::Rgb& c = view.colours[size_t(i)];
    out += "\x1b]4;";
    AppendNumber(out, i);
    out += ';';
    AppendRgb(out, c);
    out += "\x1b\\";
    if (i == 0) AppendDefaultBackground(c, out);
    entries_[size_t(i)] = c;
    entries_known_ |= bit;
  }
}

// OSC 11 when the terminal's default background is to follow colour 0 and does not yet.
void TerminalRenderer::AppendDefaultBackground(const pc::Rgb& colour, std::string& out) {
  if (!default_background_ || (default_known_ && default_shown_ == colour)) return;
  out += "\x1b]11;";
  AppendRgb(out, colour);
  out += "\x1b\\";
  default_shown_ = colour;
  default_known_ = true;
}

void TerminalRenderer::AppendColour(uint32_t key, bool background, std::string& out) {
  const int layer = background ? 40 : 30;
  switch (mode_) {
    case ColourMode::kPalette:
      // Entries 0 to 7 as SGR 30-37 / 40-47, 8 to 15 as 90-97 / 100-107.
      AppendCsi(out, {key < 8 ? layer + int(key) : layer + 60 + int(key) - 8}, 'm');
      return;
    case ColourMode::kTrueColour:
      AppendCsi(out, {layer + 8, 2, int(key >> 16), int(key >> 8 & 0xFF), int(key & 0xFF)}, 'm');
      return;
    case ColourMode::kCube256:
      AppendCsi(out, {layer + 8, 5, int(key)}, 'm');
      return;
  }
}

void TerminalRenderer::AppendCharacter(char32_t character, std::string& out) const {
  if (ascii_) {
    out += AsciiStandIn(character);
  } else {
    pc::AppendUtf8(out, character);
  }
}

void TerminalRenderer::AppendMove(int cell, std::string& out) {
  const int row = top_ + cell / kColumns, column = left_ + cell % kColumns;
  if (row == cursor_row_ && column == cursor_column_) return;
  if (row == cursor_row_ && column > cursor_column_) {
    const int gap = column - cursor_column_;
    if (gap == 1) {
      out += "\x1b[C";
    } else {
      AppendCsi(out, {gap}, 'C');
    }
  } else {
    AppendCsi(out, {row + 1, column + 1}, 'H');
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

// The cells among `candidates` that differ from what is shown, one colour after another
// (the colour already set first), each colour's cells in screen order; blank cells show
// only the background and go with the first colour.
void TerminalRenderer::AppendChangedCells(const std::vector<int>& candidates,
                                          const std::array<uint32_t, 16>& keys, std::string& out) {
  changed_.clear();
  std::vector<uint32_t> colours;
  bool current_colour_used = false;
  for (const int i : candidates) {
    const Cell& cell = cells_[size_t(i)];
    const uint32_t key = cell.colour == Cell::kNoColour ? kNoKey : keys[cell.colour];
    if (shown_[size_t(i)] == Shown{cell.character, key}) continue;
    changed_.push_back({i, key});
    if (key == kNoKey) continue;
    if (key == foreground_) {
      current_colour_used = true;
    } else if (std::find(colours.begin(), colours.end(), key) == colours.end()) {
      colours.push_back(key);
    }
  }
  if (current_colour_used || colours.empty()) colours.insert(colours.begin(), foreground_);
  bool blanks_done = false;
  for (const uint32_t colour : colours) {
    bool colour_set = colour == foreground_;
    for (const auto& [i, key] : changed_) {
      if (key != colour && (key != kNoKey || blanks_done)) continue;
      if (!colour_set) {
        AppendColour(colour, false, out);
        foreground_ = colour;
        colour_set = true;
      }
      AppendMove(i, out);
      const char32_t character = cells_[size_t(i)].character;
      AppendCharacter(character, out);
      shown_[size_t(i)] = {character, key};
      // Past the grid's last column the terminal may hold the cursor there to wrap; no cell
      // lies to the right of it, so the next cell is always reached by an absolute move.
      ++cursor_column_;
    }
    blanks_done = true;
  }
}

void TerminalRenderer::Render(const pc::DisplayView& view, std::string& out) {
  if (!have_pixels_ || view.pixel_generation != pixel_generation_) {
    UpdateCells(view);
    pixel_generation_ = view.pixel_generation;
  }
  std::array<uint32_t, 16> keys;
  for (int i = 0; i < 16; ++i) keys[size_t(i)] = ColourKey(view.colours[size_t(i)], i);

  const size_t start = out.size();
  if (synchronized_) out += "\x1b[?2026h";
  const size_t content = out.size();
  if (mode_ == ColourMode::kPalette) {
    AppendPaletteChanges(view, out);
  } else {
    AppendDefaultBackground(view.colours[0], out);
  }
  const size_t palette_end = out.size();
  // Every cell is looked at after a clear or when a colour key changed; else only those
  // whose pixels changed.
  bool every_cell = keys != keys_;
  if (redraw_all_ || keys[0] != background_) {
    out += "\x1b[0m\x1b[2J";
    AppendColour(keys[0], true, out);
    background_ = keys[0];
    foreground_ = kNoKey;
    cursor_row_ = -1;
    shown_.fill({});
    redraw_all_ = false;
    every_cell = true;
    strip_.Invalidate();
  }
  if (every_cell && all_cells_.empty()) {
    for (int i = 0; i < grid_rows_ * kColumns; ++i) all_cells_.push_back(i);
  }
  AppendChangedCells(every_cell ? all_cells_ : dirty_, keys, out);
  dirty_.clear();
  if (!small_strip_ && strip_.Paint(view, top_ + kStripFirstRow, left_, out)) cursor_row_ = -1;
  keys_ = keys;
  if (out.size() == palette_end && palette_end != content) out += kRepaint;
  if (out.size() == content) {
    out.resize(start);
  } else if (synchronized_) {
    out += "\x1b[?2026l";
  }
}
