// Terminals that answer the start-up probe with sizes no real one has, or with malformed
// reports, as a caller's terminal may: for the tests over a pseudo-terminal and over sshd,
// which check that the intro runs on at its usual size and cost whatever these answer.
#pragma once

#include <string>
#include <vector>

#include "tests/support/terminal_answers.h"

struct HostileTerminal {
  const char* name;
  TerminalAnswers answers;  // with its raw replies
  // The pixel size of the terminal device (TIOCGWINSZ), which ssh passes on from the caller.
  int pixel_width = 0, pixel_height = 0;
  bool image = false;  // the strip is an image (else braille)
};

// The answers of an 80 x 30 terminal that draws images with the kitty protocol (`kitty`) or
// as sixel, with `replies` after them; palette and synchronized output as a plain terminal.
TerminalAnswers ImageTerminal(bool kitty, const std::string& replies);

// Each with 80 x 30 cells.
std::vector<HostileTerminal> HostileTerminals();
