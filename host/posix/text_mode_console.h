// The PC's text screen on the terminal the program was started from. Once the program has
// set text mode, what its teletype writes is printed there as it writes it (the wrap after
// column 79 as a line break), so that standard output, when it is the same terminal,
// follows it. Without a terminal the text screen is only kept in the PC's memory.
#pragma once

#include <cstddef>
#include <string>

// The bytes a terminal is sent for the text screen: a clear when text mode is set, then what
// the teletype writes, in the order it writes it.
class TextModeStream {
 public:
  // `ascii`: the terminal's character set is not UTF-8, so every character is sent as its
  // ASCII stand-in.
  explicit TextModeStream(bool ascii = false) : ascii_(ascii) {}

  // Text mode was set: appends the clear, and the text starts again from the top.
  void Begin(std::string& out);
  // Appends what the teletype wrote since the last call; nothing before Begin.
  void AppendNew(std::string& out);

 private:
  bool ascii_;
  bool active_ = false;
  size_t printed_ = 0;
  int column_ = 0;
};

class TextModeConsole {
 public:
  // `tty_fd` is the terminal to print on, or -1 for none. The fd stays the caller's.
  explicit TextModeConsole(int tty_fd, bool ascii = false) : fd_(tty_fd), stream_(ascii) {}

  // Text mode was set: clears the terminal and starts printing from the top.
  void Begin();
  // Prints what the teletype wrote since the last call. Call before every write to standard
  // output and when the program ends.
  void Flush();

 private:
  void Write(const std::string& bytes) const;

  int fd_;
  TextModeStream stream_;
};
