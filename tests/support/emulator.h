// The real program in real terminal emulators on a virtual X display of the test's own, as a
// user would see it: screenshots taken with xwd, keys typed as X key events (XTEST, through
// xdotool). The terminal runs a script that shows a row of the 16 palette colours on the
// terminal's background before and after the intro, so that the screenshots tell whether the
// terminal's palette and background were put back.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

bool Exists(const std::string& path);
// Waits, up to a generous limit, until `condition` holds; false if it never did.
bool WaitFor(const std::function<bool()>& condition, int seconds = 60);
void Sleep(double seconds);

// An X server of the test's own on a free display number.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  const std::string& Name() const { return name_; }

 private:
  Child server_;
  std::string name_;
};

// A screenshot: the pixels of one window, from xwd's dump (ZPixmap, 24 or 32 bits a pixel).
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB

  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool Save(const std::string& path) const;
};

Shot ParseXwd(const std::string& dump);

// A part of the terminal in character cells: columns [left, right), rows [top, bottom).
struct Cells {
  int left, top, right, bottom;
};

// A terminal emulator, as started with a font that has box drawing, card suits and braille, at
// a size in cells.
struct Emulator {
  const char* name;  // in the test's name and the window's instance name
  // Its command line up to the command it runs; the first word is the program.
  std::vector<std::string> (*command)(const std::string& instance, int columns, int rows);
  // Prepares the run's directory for the emulator and gives the environment it needs besides.
  EnvironmentChanges (*setup)(const std::string& dir) = nullptr;
};

// Shown by name in the test listing rather than as an address.
void PrintTo(const Emulator* emulator, std::ostream* os);

extern const Emulator kXterm, kXtermVt340, kXtermOnWhite, kRxvt, kKonsole, kZutty, kMlterm, kKitty;

// False when a test of `emulator` cannot run here, with why in `error`: a program it needs is
// missing.
bool CanRun(const Emulator& emulator, std::string& error);

// How the run's script starts the intro: by itself, under script(1), which records every byte
// it writes (in "typescript"), or in a tmux session (on a server of the run's own).
enum class Launch { kDirect, kRecorded, kInTmux };

// One terminal emulator on a display of its own, running the intro (adintro 4) from a script
// in a directory of the run's own.
class EmulatorRun {
 public:
  // `environment`: variables the intro gets besides.
  EmulatorRun(const Emulator& emulator, const std::string& lang, int columns, int rows,
              Launch launch,
              const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~EmulatorRun();

  bool Started() const { return !window_.empty(); }
  // Waits for the script's row of palette colours, takes its shot and measures the cells from
  // it; an empty shot when the terminal did not start or show it.
  Shot WaitReady();
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string File(const std::string& name) const { return ReadFile(Path(name)); }
  bool Has(const std::string& name) const { return Exists(Path(name)); }
  // The script waits for this before it starts the intro.
  void Go() const;
  pid_t Pid() const;  // the intro's, once it started
  bool IntroRunning() const;
  int ExitCode() const;  // -1 until the intro ended

  Shot Take() const;
  // A shot of what the terminal shows once it has drawn everything: two in a row the same.
  Shot TakeSettled() const;
  // Saves `shot` beside the run's files for a look at what failed; returns the path.
  std::string Keep(const Shot& shot, const std::string& name) const;
  // Types keys as a user would: the pointer in the window gives it the keyboard.
  void Type(const std::string& keys) const;
  // The window grows by whole cells, in pixels: not every terminal gives the window manager
  // its cell size (Konsole doesn't).
  void Resize(int columns, int rows);

  // The pixels of `cells` in `shot` that differ from `background` (the few pixels of border
  // fall inside the margin kept).
  int LitPixels(const Shot& shot, const Cells& cells, uint32_t background) const;
  // The pixels of `cells` that differ between two shots.
  int Changed(const Shot& a, const Shot& b, const Cells& cells) const;
  // The colour of most pixels in `cells`.
  uint32_t CommonColour(const Shot& shot, const Cells& cells) const;
  // The pixels that differ between two shots in the terminal's top rows (the row of palette
  // colours and the background beside it), which stay where they are when the window is
  // resized.
  int ChangedAtTop(const Shot& a, const Shot& b) const;
  // Where the cells are in the window, from the row of palette colours in `shot`: entries 1
  // and 14, never the terminal's background, fill cells 4 to 8 and 56 to 60 of the top row.
  // Some terminals (Konsole) keep a few pixels of the window beside the cells.
  void MeasureCells(const Shot& shot);
  // The cells' size in pixels as measured (0 before), rounded.
  int CellWidth() const { return int(measured_.width + 0.5); }
  int CellHeight() const { return int(measured_.height + 0.5); }
  // Where column `column` and row `row` of the terminal begin in the window, in pixels.
  int PixelX(int column) const { return int(measured_.left + column * measured_.width); }
  int PixelY(int row) const { return int(measured_.top + row * measured_.height); }
  // The 80 x 30 grid's rows `from` to `to` (excluded), centred as the host places it.
  Cells GridRows(int from, int to) const;

 private:
  std::string X(const std::string& command) const;
  void FindWindow();
  void ForEachPixel(const Shot& shot, const Cells& cells,
                    const std::function<void(int, int)>& f) const;

  static inline int runs_ = 0;
  VirtualDisplay display_;
  int columns_, rows_;
  // The cells' size in pixels and where the first column begins.
  struct CellGeometry {
    double width = 0, height = 0, left = 0, top = 0;
  };
  // As measured, or else the cells taken to fill the window of `shot`.
  CellGeometry Geometry(const Shot& shot) const;
  CellGeometry measured_;
  std::string dir_, instance_, window_;
  mutable bool pointer_in_ = false;  // moved into the window for the keys typed
  Child terminal_;                   // killed with the run
};
