// The frames of mode 12h on a terminal: the 80 x 30 grid of cells (cell.h) at a place on the
// terminal's screen. Each frame sends only the cells that differ from what the terminal
// shows, one colour after another, with the shortest cursor moves, inside synchronized
// output (mode 2026) when the terminal has it. A frame that changes only the palette ends
// with a sequence that makes every terminal show the change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/cell.h"
#include "host/terminal/small_strip.h"
#include "host/terminal_image/graphics_mode.h"
#include "host/terminal_image/strip_painter.h"
#include "pc/machine.h"

enum class ColourMode {
  kPalette,     // colour index i is the terminal's palette entry i, set with OSC 4, so a
                // colour change is one sequence and no cell is redrawn
  kTrueColour,  // 24-bit colours; a colour change redraws the cells shown in it
  kCube256,     // the nearest colour of the 256-colour cube or grey ramp
};

class TerminalRenderer {
 public:
  TerminalRenderer(ColourMode mode, bool synchronized_output)
      : asked_mode_(mode), mode_(mode), synchronized_(synchronized_output) {}

  // The grid's top-left cell goes to terminal row `top`, column `left` (from 0). What the
  // terminal shows is then unknown: the next frame clears it and draws every cell, and sets
  // every palette entry it uses.
  void Place(int top, int left);
  // The terminal's default background (OSC 11) follows colour 0, so that the whole terminal
  // looks like the monitor (for kPalette, whose OSC 4 queries tell what to put back).
  void SetDefaultBackground(bool on) { default_background_ = on; }
  // Each character as its ASCII stand-in (ascii_text.h), for a terminal without UTF-8.
  void SetAscii(bool on) { ascii_ = on; }
  // The strip below the picture as an image (strip_painter.h) in the terminal's pixels, its
  // cells left blank under it; kBraille: as cells like the rest. Everything is drawn anew.
  // While an image that a palette change would blank (sixel in xterm) is shown, kPalette
  // draws in 24-bit colours and leaves the terminal's palette as it is.
  void SetStripImage(GraphicsMode mode, CellPixels cell);
  // The rows the strip below the picture has on the terminal: all its 9, cell for cell (the
  // default), or fewer (small_strip.h), in braille whatever SetStripImage said. Everything is
  // drawn anew.
  void SetStripRows(int rows);
  // Appends to `out` what turns the terminal's picture into `view` (mode 12h); nothing when
  // it shows that already.
  void Render(const pc::DisplayView& view, std::string& out);

 private:
  struct Shown {
    char32_t character = 0;  // 0: unknown
    uint32_t colour = 0;     // colour key (ColourKey); kNoKey for a blank cell
    bool operator==(const Shown&) const = default;
  };
  static constexpr int kCells = pc::kTextColumns * pc::kGraphicsRows;
  static constexpr uint32_t kNoKey = 0xFFFFFFFF;

  void UpdateCells(const pc::DisplayView& view);
  void UpdateSmallStrip(const pc::DisplayView& view);
  void NoteCell(int i, const Cell& cell);
  uint32_t ColourKey(const pc::Rgb& rgb, int index) const;
  void AppendPaletteChanges(const pc::DisplayView& view, std::string& out);
  void AppendDefaultBackground(const pc::Rgb& colour, std::string& out);
  void AppendColour(uint32_t key, bool background, std::string& out);
  void AppendMove(int cell, std::string& out);
  void AppendCharacter(char32_t character, std::string& out) const;
  void AppendChangedCells(const std::vector<int>& candidates, const std::array<uint32_t, 16>& keys,
                          std::string& out);

  ColourMode asked_mode_;  // as constructed
  ColourMode mode_;        // as drawn with the strip's image
  bool synchronized_;
  StripPainter strip_;
  std::optional<SmallStrip> small_strip_;
  int grid_rows_ = pc::kGraphicsRows;  // the rows of cells on the terminal
  std::vector<Cell> strip_cells_;      // the small strip's, kept to spare an allocation
  bool default_background_ = false;
  bool ascii_ = false;
  int top_ = 0, left_ = 0;
  bool redraw_all_ = true;

  bool have_pixels_ = false;
  uint64_t pixel_generation_ = 0;
  std::array<uint64_t, pc::kGraphicsRows> row_generations_{};
  std::vector<uint8_t> pixels_;     // the pixels `cells_` were classified from
  std::array<Cell, kCells> cells_;  // the frame
  std::array<int, 16> cells_in_colour_{};
  std::vector<int> dirty_;           // cells that changed since the last frame, in order
  std::array<uint32_t, 16> keys_{};  // the colour keys of the last frame
  std::array<Shown, kCells> shown_;  // what the terminal shows
  std::vector<int> all_cells_;
  std::vector<std::pair<int, uint32_t>> changed_;  // cells to send, with their colour keys

  // The terminal's state as this renderer left it.
  std::array<pc::Rgb, 16> entries_{};  // kPalette: palette entries 0 to 15
  uint16_t entries_known_ = 0;         // bit i: entry i is in entries_
  pc::Rgb default_shown_{};            // the default background, when default_known_
  bool default_known_ = false;
  uint32_t background_ = kNoKey;
  uint32_t foreground_ = kNoKey;             // kNoKey: unknown
  int cursor_row_ = -1, cursor_column_ = 0;  // terminal position; -1: unknown
};
