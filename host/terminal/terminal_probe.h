// What the terminal can do, asked once at the start: its palette entries 0 to 15 (OSC 4
// queries), its default background (OSC 11), synchronized output (the DECRQM query for mode 2026),
// and last the primary device attributes, which nearly every terminal answers after the others, so
// that its answer ends the wait. Multiplexers may answer that one without passing the others on.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/common/ibm_keys.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_renderer.h"

struct TerminalFeatures {
  ColourMode colour_mode = ColourMode::kCube256;
  bool synchronized_output = false;
  std::array<std::string, 16> palette;  // kPalette: the entries as the terminal gave them
  std::string background;               // the default background as it gave it, or empty
};

// Asks on `fd` (in raw mode) and reads the answers through `decoder` for up to `timeout_ms`,
// or until a signal waits on `signal_fd`. Keys typed meanwhile are added to `typed`.
// Palette mode needs all 16 entries answered; else 24-bit colour when `colorterm` (the
// COLORTERM variable) is "truecolor" or "24bit", else the 256-colour cube.
TerminalFeatures ProbeTerminal(int fd, int signal_fd, int timeout_ms, const char* colorterm,
                               KeyDecoder& decoder, std::vector<BiosKeystroke>& typed);
