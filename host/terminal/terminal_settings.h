// What the environment asks of the terminal host: a colour mode forced with ADINTRO_COLOURS
// (palette, 24bit or 256), a way of drawing the dots forced with ADINTRO_GRAPHICS (kitty,
// sixel or braille), the ASCII rendering when the locale's character set is not UTF-8,
// no terminal at all when TERM says it cannot move the cursor (dumb), and whether the terminal
// is a multiplexer's (tmux, GNU screen). An unset TERM is taken as an xterm-compatible terminal.
#pragma once

#include <optional>
#include <string>

#include "host/terminal/terminal_renderer.h"
#include "host/terminal_image/graphics_mode.h"

struct TerminalSettings {
  std::optional<ColourMode> colours;     // empty: the probe decides
  std::optional<GraphicsMode> graphics;  // empty: the probe decides
  bool ascii = false;
  bool dumb = false;
  bool multiplexer = false;
};

// Whether the terminal is a window of tmux or GNU screen, from the variables TERM, TMUX and
// STY (null where unset): tmux sets TMUX, screen STY, and both set TERM to screen or screen-*,
// tmux also to tmux-*, which is all that tells over a remote login.
bool InMultiplexer(const char* term, const char* tmux, const char* sty);

// Reads the settings; false, with the reason in `error`, for a bad value.
bool ReadTerminalSettings(TerminalSettings& settings, std::string& error);
