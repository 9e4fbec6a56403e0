// What the terminal can do, asked once at the start: its palette entries 0 to 15 (OSC 4
// queries), whether a change of the palette takes effect (entry 1 set to a probe colour and
// queried again), its default background (OSC 11), synchronized output (the DECRQM query for
// mode 2026), whether it draws images with the kitty graphics protocol (a query that draws
// nothing), a cell's size and the text area's in pixels (CSI 16 t, CSI 14 t), and last the
// primary device attributes (4 among them: sixel images), which nearly every terminal answers
// after the others, so that its answer ends the wait. Multiplexers may answer that one without
// passing the others on; inside tmux or GNU screen the kitty query is not sent at all, since
// they take an APC string for the pane's title (tmux) or the status line (screen), which would
// show it. All of it is one round trip; the probe entry is put back before it returns.
// The asking and waiting (ProbeTerminal) is apart from what the answers decide (ProbeAnswers,
// DecideFeatures), which needs no terminal.
//
// The queries follow xterm's "Xterm Control Sequences": "Operating System Commands" (OSC 4 and
// OSC 104, a palette entry set, queried and reset; OSC 11, the default background), "Functions
// using CSI" (the primary device attributes, CSI c, whose attribute 4 is sixel graphics;
// DECRQM, CSI ? Ps $ p; window reports CSI 14 t and CSI 16 t) and "Controls beginning with
// ESC" (ESC 7 and ESC 8, save and restore the cursor). Mode 2026 is the Contour terminal's VT
// extension "Synchronized Output" (its "Feature detection"); the image query is the kitty
// graphics protocol document's "Querying support and available transmission mediums" (a=q,
// then the device attributes).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/ibm_keys.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminal_renderer.h"
#include "host/terminal_image/graphics_mode.h"

struct TerminalFeatures {
  ColourMode colour_mode = ColourMode::kCube256;
  bool synchronized_output = false;
  // The entries as the terminal gave them; empty where it did not, or where its answer already
  // showed the probe colour, so that the entry is reset to its default when the host leaves.
  std::array<std::string, 16> palette;
  std::string background;  // the default background as it gave it, or empty
  GraphicsMode graphics = GraphicsMode::kBraille;
  CellPixels cell;  // also in braille mode where the terminal told it; unknown where not
  bool reports_pixels = false;  // it answered CSI 16 t or CSI 14 t, so it will again
};

// What a terminal reported of its size in pixels, 0 where it did not: a cell (CSI 16 t) and
// the text area (CSI 14 t).
struct PixelReports {
  CellPixels cell;
  int area_width = 0, area_height = 0;
  // Takes a reply to CSI 16 t or CSI 14 t in; false for any other input.
  bool Take(const TerminalInput& reply);
};

// What the probe heard that decides the way of drawing the dots.
struct GraphicsAnswers {
  bool kitty = false;  // the kitty graphics query was answered OK
  bool sixel = false;  // the device attributes had 4
  PixelReports pixels;
};

struct GraphicsChoice {
  GraphicsMode mode = GraphicsMode::kBraille;
  CellPixels cell;
  bool operator==(const GraphicsChoice&) const = default;
};

// A cell's size: the cell size report where it gave one, else the text area (its report, else
// the size in pixels the terminal device tells, as xterm sets it also where it answers no
// report) divided by the terminal's size in cells, else unknown. Every size that a terminal
// tells comes through here: a cell larger than kLargestCell (strip_image.h) is no real one and
// unknown too, so that the strip is braille there.
CellPixels CellSize(const PixelReports& reports, const TerminalDevice::Size& size);
// The kitty graphics protocol where the terminal answered its query OK, else sixel where the
// device attributes had 4, else braille; an image mode only with a known cell size (CellSize).
GraphicsChoice ChooseGraphics(const GraphicsAnswers& answers, const TerminalDevice::Size& size);

// The queries of a cell's size and of the text area's in pixels, to ask again after a resize;
// their answers come from the decoder as kCellSize and kTextAreaSize.
std::string CellSizeQuery();

// What puts palette entry `entry` back to `colour` as the terminal gave it, or to the entry's
// default when that is empty.
std::string EntryRestore(int entry, const std::string& colour);
// What puts the probe entry back should the program crash while the probe waits: its default.
std::string ProbeEntryReset();

// What is known of the terminal before it is asked anything.
struct TerminalPlace {
  std::string_view colorterm;  // the COLORTERM variable
  bool multiplexer = false;    // inside tmux or GNU screen (InMultiplexer)
  TerminalDevice::Size size;   // as the terminal device tells it
};

// What the terminal answered, taken in reply by reply: its size stays the same however many
// replies come.
struct ProbeAnswers {
  std::array<std::string, 16> palette;  // each entry's first answer, at most 64 characters
  std::bitset<16> answered;
  bool change_shown = false;  // the probe entry's second answer was the probe colour
  std::string background;     // the default background, at most 64 characters
  bool synchronized_output = false;
  GraphicsAnswers graphics;
  bool reports_pixels = false;  // it answered CSI 16 t or CSI 14 t
  bool ended = false;           // the device attributes came, the last answer

  // Keys are no replies: they are left out.
  void Take(const TerminalInput& reply);
};

// The queries, in their order; without the kitty query inside a multiplexer.
std::string ProbeQueries(bool multiplexer);

// What the answers decide. Palette mode needs all 16 entries answered and the probe entry read
// back with the probe colour. A terminal that answers the queries but ignores the change (it
// answers the old colour, or nothing) is taken to draw 24-bit colour, as Konsole and zutty do.
// Else 24-bit colour when COLORTERM is "truecolor" or "24bit", else the 256-colour cube.
// Graphics as ChooseGraphics says, the kitty protocol never inside a multiplexer (no query was
// sent there, so an answer is not to it).
TerminalFeatures DecideFeatures(const ProbeAnswers& answers, const TerminalPlace& place);

// Asks on `fd` (in raw mode) and reads the answers through `decoder` for up to `timeout_ms`,
// or until a signal waits on `signal_fd`; DecideFeatures says what they mean. Keys typed
// meanwhile are added to `typed`, as many as the PC's type-ahead buffer holds.
TerminalFeatures ProbeTerminal(int fd, int signal_fd, int timeout_ms, const TerminalPlace& place,
                               KeyDecoder& decoder, std::vector<BiosKeystroke>& typed);

// True when `reported`, a colour as a terminal writes it in OSC replies (rgb: with 1 to 4
// hexadecimal digits a component), is the 8-bit colour `r`, `g`, `b`.
bool IsColour(std::string_view reported, uint8_t r, uint8_t g, uint8_t b);
