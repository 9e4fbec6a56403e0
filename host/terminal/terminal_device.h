// The terminal the intro is shown on: /dev/tty, apart from standard input and output, so
// that `adintro > file` still shows the picture on the terminal. Raw mode for the keyboard,
// the window size, and whether this process is the terminal's foreground job.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

// While one lives, this process may write to its terminal and set its modes from the
// background too, where the terminal would otherwise stop it (SIGTTOU is held back).
class BackgroundOutputAllowed {
 public:
  BackgroundOutputAllowed();
  ~BackgroundOutputAllowed();
  BackgroundOutputAllowed(const BackgroundOutputAllowed&) = delete;
  BackgroundOutputAllowed& operator=(const BackgroundOutputAllowed&) = delete;

 private:
  sigset_t before_;
};

class TerminalDevice {
 public:
  TerminalDevice() = default;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  ~TerminalDevice();

  // Opens /dev/tty and notes its modes; false and the reason when there is none.
  bool Open(std::string& error);
  int fd() const { return fd_; }
  const termios& SavedModes() const { return saved_; }

  // No echo, no line editing, no signals or flow control from keys (Ctrl-C arrives as
  // character 3, Ctrl-Z as 26), no output processing.
  void EnterRawMode();
  // The modes as they were when the terminal was opened, if they were changed; also from a
  // background process group, which the terminal would otherwise stop (SIGTTOU).
  void RestoreModes();
  // Another process group took the terminal and set modes of its own (a shell does): there is
  // nothing of this process's left to restore.
  void ForgetModes() { modes_changed_ = false; }
  // Writes from the host never wait while a frame may be skipped instead.
  void SetNonBlocking(bool on);

  struct Size {
    int columns = 0, rows = 0;  // 0 when the terminal does not tell
    int width = 0, height = 0;  // the text area in pixels, 0 when the terminal does not tell
  };
  Size WindowSize() const;
  // True when this process's group is the terminal's foreground group, so that it may set
  // modes and read keys without being stopped.
  bool InForeground() const;
  // True when `fd` is this terminal: a terminal that is the controlling terminal of this
  // process's session.
  static bool IsControllingTerminal(int fd);

 private:
  int fd_ = -1;
  termios saved_{};
  bool modes_changed_ = false;
};
