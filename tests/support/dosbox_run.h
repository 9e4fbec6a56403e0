// ADINTRO.COM run in DOSBox (Debian's dosbox) on an X display, driven as a user would: a
// folder of the run's own mounted as drive C:, a dosbox.conf written for the run whose
// [autoexec] calls RUN.BAT, which starts the program with the given command tail (redirections
// included) and records its exit code in EXIT.TXT through IF ERRORLEVEL; keys typed through
// the X server's keyboard (XTEST, by xdotool) once the window has been clicked into, each held
// down for 0.2 s, since DOSBox misses keys pressed and released at once and ignores keys sent
// to its window as events; the window's contents as xwd dumps them. For the tests and the
// benchmarks; needs dosbox, xdotool and xwd on PATH.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child.h"

struct Shot;  // tests/support/emulator.h

struct DosboxOptions {
  std::string display;         // the X display, ":N"
  std::string folder;          // made afresh and mounted as C:
  std::string program;         // the path of ADINTRO.COM, copied into the folder
  std::string command_tail;    // after ADINTRO.COM in RUN.BAT, e.g. "4 > OUT.TXT"
  std::string before;          // a line RUN.BAT runs first, e.g. "CTRLBRK.COM 330"
  std::string cycles = "max";  // [cpu] cycles: enough that a frame's work fits in a frame
  std::string extra_config;    // more of dosbox.conf (sections and settings), before [autoexec]
  // More files for the folder, written before DOSBox starts: a name and its bytes.
  std::vector<std::pair<std::string, std::string>> files;
  // RUN.BAT waits for a key after writing EXIT.TXT (PAUSE, its prompt on NUL), so that the
  // screen the program left can be looked at; Finish types that key.
  bool hold_at_end = false;
};

class DosboxRun {
 public:
  // Writes the folder's files and starts DOSBox; Started() says whether that worked.
  explicit DosboxRun(DosboxOptions options);
  ~DosboxRun();
  DosboxRun(const DosboxRun&) = delete;
  DosboxRun& operator=(const DosboxRun&) = delete;

  // False when dosbox, xdotool or xwd is missing, with which in `error`.
  static bool Available(std::string& error);

  bool Started() const { return started_; }
  const std::string& Folder() const { return options_.folder; }
  pid_t Pid() const { return dosbox_.Pid(); }
  // The window once its title names the running program (DOSBox shows "Program: ADINTRO"),
  // within `timeout_s`; 0 if none came.
  unsigned long WaitForProgram(double timeout_s = 60);
  // Whether the window reached `width` x `height` within `timeout_s` (with no scaler, DOSBox's
  // window is the video mode's size: 640 x 480 in mode 12h, 640 x 400 in text mode).
  bool WaitForWindowSize(int width, int height, double timeout_s = 60);
  // Types `key` (an xdotool key name, with modifiers: "shift+m", "ctrl+c", "Escape"): key down,
  // 0.2 s, key up. The first key clicks into the window first, which gives it the focus.
  void Key(const std::string& key);
  // The window's contents as xwd writes them; empty when it cannot be read.
  std::string Screenshot() const;
  // The program's exit code from EXIT.TXT, once RUN.BAT has written it within `timeout_s`.
  std::optional<int> WaitForExitCode(double timeout_s = 60);
  // Lets RUN.BAT go on if it holds, and waits up to `timeout_s` for DOSBox to end; false if it
  // did not (the destructor kills it).
  bool Finish(double timeout_s = 30);
  // A file of the folder; empty if there is none.
  std::string File(const std::string& name) const;

 private:
  std::string X(const std::vector<std::string>& argv) const;

  DosboxOptions options_;
  Child dosbox_;
  bool started_ = false;
  bool clicked_ = false;
  unsigned long window_ = 0;
};

// Whether `shot`, DOSBox's window in mode 12h without a scaler (640 x 480), shows a dot away
// from the origin (320, 407): the animation from its second frame on. The fades leave the
// strip black, and its first frame draws every dot at the origin.
bool DotsLeftOrigin(const Shot& shot);
