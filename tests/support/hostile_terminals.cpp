#include "tests/support/hostile_terminals.h"

#include "host/terminal_image/strip_image.h"

TerminalAnswers ImageTerminal(bool kitty, const std::string& replies) {
  TerminalAnswers answers;
  if (kitty) {
    answers.kitty = "OK";
  } else {
    answers.sixel = true;
  }
  answers.raw_replies = replies;
  return answers;
}

namespace {

std::string CellReport(int width, int height) {
  return "\x1b[6;" + std::to_string(height) + ";" + std::to_string(width) + "t";
}

}  // namespace

std::vector<HostileTerminal> HostileTerminals() {
  const int largest_width = kLargestCell.width, largest_height = kLargestCell.height;
  std::string long_list = "\x1b[6";
  for (int i = 0; i < 40; ++i) long_list += ";16";
  long_list += "t";
  std::string flood;
  for (int i = 0; i < 2000; ++i) flood += "\x1b[6;65535;65535t\x1b[4;1000;500t";
  flood += "\x1b[6;16;8t";
  return {
      {"a cell of 65535 x 65535, kitty", ImageTerminal(true, "\x1b[6;65535;65535t")},
      {"a cell of 65535 x 65535, sixel", ImageTerminal(false, "\x1b[6;65535;65535t")},
      {"a cell of 500 x 1000, kitty", ImageTerminal(true, "\x1b[6;1000;500t")},
      {"a cell of 5000 x 5000, sixel", ImageTerminal(false, "\x1b[6;5000;5000t")},
      {"a cell of 99999 x 99999, sixel", ImageTerminal(false, "\x1b[6;99999;99999t")},
      {"a cell one pixel wider than the largest",
       ImageTerminal(true, CellReport(largest_width + 1, largest_height))},
      {"a cell one pixel taller than the largest",
       ImageTerminal(false, CellReport(largest_width, largest_height + 1))},
      {"the largest cell, kitty", ImageTerminal(true, CellReport(largest_width, largest_height)), 0,
       0, true},
      {"the largest cell, sixel", ImageTerminal(false, CellReport(largest_width, largest_height)),
       0, 0, true},
      {"a cell of 1 x 1", ImageTerminal(false, "\x1b[6;1;1t"), 0, 0, true},
      {"a cell of 0 x 0, a text area of 99999 x 99999",
       ImageTerminal(true, "\x1b[6;0;0t\x1b[4;99999;99999t")},
      {"a text area of 65535 x 65535, sixel", ImageTerminal(false, "\x1b[4;65535;65535t")},
      {"the device's 65535 x 65535 pixels, kitty", ImageTerminal(true, ""), 65535, 65535},
      {"the device's 65535 x 65535 pixels, sixel", ImageTerminal(false, ""), 65535, 65535},
      {"the device's pixels of 80 x 30 of the largest cells", ImageTerminal(true, ""),
       80 * largest_width, 30 * largest_height, true},
      {"numbers of twenty digits", ImageTerminal(true, "\x1b[6;99999999999999999999;9t")},
      {"a number of 5000 digits", ImageTerminal(false, "\x1b[6;" + std::string(5000, '7') + ";9t")},
      {"negative numbers", ImageTerminal(true, "\x1b[6;-16;-8t\x1b[4;-1;-1t")},
      {"forty parameters", ImageTerminal(false, long_list)},
      {"empty numbers", ImageTerminal(true, "\x1b[6;;t\x1b[4;;t")},
      {"4000 huge reports, then a sane one", ImageTerminal(true, flood), 0, 0, true},
      {"100000 keys during the probe", ImageTerminal(false, std::string(100000, 'x')), 0, 0, false},
  };
}
