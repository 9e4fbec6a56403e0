// DOSBox (Debian's dosbox) running a DOS program on an X display of the run's own, driven as a
// user would drive it, with DOSBox's own video capture: Ctrl+Alt+F5 starts and stops it, and
// it writes each frame that the emulated VGA scans out into a ZMBV AVI.
#pragma once

#include <optional>
#include <string>

#include "emulator_support.h"

class DosboxRun {
 public:
  // Runs `program` (a path) from drive C: with the command tail `arguments`; DOSBox ends when
  // the program does. `cycles` is DOSBox's [cpu] cycles setting.
  DosboxRun(const std::string& program, const std::string& arguments, const std::string& cycles);
  ~DosboxRun();

  // Why the run can't be made here ("" when it can): a program it needs is missing.
  static std::string SkipReason();

  bool Started() const { return !window_.empty(); }
  // Presses `keys` (xdotool's names joined by +) and holds them 0.2 s, which DOSBox needs to
  // see them; the first press clicks into the window, which gives it the keyboard.
  void Press(const std::string& keys);
  Shot Take() const;
  // DOSBox's exit code, or none after `timeout_s` (it is killed with the run).
  std::optional<int> Wait(double timeout_s);
  // The AVI that the capture wrote ("" when there is none, or more than one).
  std::string Video() const;
  std::string Dir() const { return dir_; }

 private:
  std::string X(const std::string& command) const;

  std::optional<VirtualDisplay> own_display_;
  std::string display_;
  Child dosbox_;
  std::string dir_, window_;
  bool clicked_ = false;
};
