// The emulated PC as its host sees it: power-on, running a program, the keyboard and stop
// inputs, and a read-only view of the display.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/host.h"

namespace pc {

enum class VideoMode : uint8_t { kText03h = 0x03, kGraphics12h = 0x12 };

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;      // mode 03h
constexpr int kGraphicsRows = 30;  // mode 12h text grid
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One frame as the display shows it. In mode 12h `pixels` holds 640 x 480 colour indices
// (0..15); in mode 03h `text` holds 80 x 25 cells of character and attribute. `colours` are
// the 16 colour indices after the attribute map and the 6-to-8-bit conversion. The
// generations grow whenever what they cover changes, so a host can tell what to redraw.
struct DisplayView {
  VideoMode mode = VideoMode::kText03h;
  const uint8_t* pixels = nullptr;
  const uint8_t* text = nullptr;
  std::array<Rgb, 16> colours{};
  uint8_t cursor_row = 0, cursor_column = 0;
  uint64_t pixel_generation = 0;  // pixels or text cells changed
  // One per row of the text grid (in mode 12h a band of 16 pixel rows): grows when that
  // row's pixels or cells changed, so a host can skip the rows that didn't.
  const uint64_t* row_generations = nullptr;
  uint64_t palette_generation = 0;  // one of the 16 colours changed
  uint64_t mode_generation = 0;     // a video mode was set
};

// The end of a program: int 21h AH=4Ch, a Ctrl-C or Ctrl-Break stop, or a stop request.
struct ProgramExit {
  int code;
};

// Resets every device to its power-on state and loads the command line (the arguments of
// the program, already joined by single blanks) into the program segment prefix.
void PowerOn(Host& host, const std::string& command_line);
// Runs a loaded program until it terminates and returns its exit code.
int Execute(void (*program)());

// The keyboard controller's interrupt: one keystroke into the BIOS type-ahead buffer. False
// when the buffer was full and the keystroke dropped.
bool KeyboardInterrupt(uint8_t scan_code, uint8_t character);
// The Ctrl-Break key: noted as pending, acted on by DOS console output.
void PressCtrlBreak();
// A stop request of the host: ends the program at the next service it calls, with exit code
// 255 (a Ctrl-Break that acts at once) unless the host gives another.
void RequestStop(int exit_code = 255);

DisplayView Display();
// Text written by the teletype in text mode since the last mode set, as CP437 bytes in the
// order written (control characters included), so a host can print it as a terminal would.
const std::string& TextModeOutput();
// The PC's clock in pixel clocks.
uint64_t Clock();

}  // namespace pc
