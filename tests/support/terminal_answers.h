// A played terminal's answers to the terminal host's start-up queries, for the tests and
// bench/measure: it reads the queries in the order they came, keeps a palette of 16 entries
// that OSC 4 changes (or not, as the terminal played does) and answers OSC 4, OSC 11, the
// mode 2026 query, the kitty graphics query, the pixel size reports and the device attributes.
#pragma once

#include <string>
#include <string_view>

#include "host/terminal/terminal_probe.h"

// What the terminal does with a palette change.
enum class PaletteChange {
  kShown,            // takes it, and answers later queries with it
  kShownEverywhere,  // takes it, but reads the palette only once it writes all its answers
  kIgnored,          // keeps the old colour and answers with that
  kUnanswered,       // takes it but answers each entry's query once only
};

struct TerminalAnswers {
  bool palette = true;  // answers the OSC 4 and mode 2026 queries
  PaletteChange change = PaletteChange::kShown;
  std::string background;            // the answer to the OSC 11 query; none if empty
  std::string reply_end = "\x1b\\";  // what ends an OSC reply
  // The message it answers a kitty graphics command with, e.g. "OK"; none if empty.
  std::string kitty;
  bool sixel = false;  // 4 among its device attributes
  // Its answers to CSI 16 t and CSI 14 t, where not 0 x 0.
  PixelReports pixels;
  // Bytes it sends after those answers and before the device attributes, as they are: a
  // hostile terminal's replies.
  std::string raw_replies;
};

// The colour the terminal has for palette entry i before any change.
std::string EntryColour(int i);

// The answers to everything in `queries` (what the program wrote up to its last query).
std::string Answer(std::string_view queries, const TerminalAnswers& terminal);
