// The PC's text screen on the terminal the program was started from. Once the program has
// set text mode, what its teletype writes is printed there as it writes it (the wrap after
// column 79 as a line break), so that standard output, when it is the same terminal,
// follows it. Without a terminal the text screen is only kept in the PC's memory.
#pragma once

#include <cstddef>

class TextModeConsole {
 public:
  // `tty_fd` is the terminal to print on, or -1 for none. The fd stays the caller's. `ascii`:
  // the terminal's character set is not UTF-8, so every character is printed as its ASCII
  // stand-in.
  explicit TextModeConsole(int tty_fd, bool ascii = false) : fd_(tty_fd), ascii_(ascii) {}

  // Text mode was set: clears the terminal and starts printing from the top.
  void Begin();
  // Prints what the teletype wrote since the last call. Call before every write to standard
  // output and when the program ends.
  void Flush();

 private:
  int fd_;
  bool ascii_;
  bool active_ = false;
  size_t printed_ = 0;
  int column_ = 0;
};
