// The VGA's display memory and what the display shows. Mode 12h keeps one colour index per
// pixel (the four planes folded into one byte); mode 03h keeps 80 x 25 cells of character
// and attribute. Left out: display pages other than 0, the cursor shape, blinking, other
// modes.
#include <cstring>

#include "pc/colour.h"
#include "pc/devices.h"

namespace pc {
namespace {

VideoMode mode;
uint8_t pixels[kScreenWidth * kScreenHeight];
uint8_t text[kTextColumns * kTextRows * 2];
uint8_t cursor_row, cursor_column;
uint64_t pixel_generation, mode_generation;
uint64_t row_generations[kGraphicsRows];
std::string text_mode_output;

void ClearScreen() {
  std::memset(pixels, 0, sizeof pixels);
  BlankTextCells(text, kTextColumns * kTextRows);
}

}  // namespace

void BlankTextCells(uint8_t* cells, int count) {
  for (int i = 0; i < count; ++i) cells[2 * i] = ' ', cells[2 * i + 1] = 0x07;
}

void ResetDisplay() {
  mode = VideoMode::kText03h;
  ClearScreen();
  cursor_row = cursor_column = 0;
  pixel_generation = mode_generation = 0;
  for (uint64_t& g : row_generations) g = 0;
  text_mode_output.clear();
}

void SetDisplayMode(VideoMode new_mode, bool clear) {
  mode = new_mode;
  if (clear) ClearScreen();
  cursor_row = cursor_column = 0;
  text_mode_output.clear();
  NoteScreenChange();
  ++mode_generation;
}

VideoMode CurrentMode() {
  return mode;
}

uint8_t* Pixels() {
  return pixels;
}
uint8_t* TextCells() {
  return text;
}
void NoteRowChange(int row) {
  ++pixel_generation;
  ++row_generations[row];
}

void NoteScreenChange() {
  ++pixel_generation;
  for (uint64_t& g : row_generations) ++g;
}
uint8_t& CursorRow() {
  return cursor_row;
}
uint8_t& CursorColumn() {
  return cursor_column;
}

void AppendTextModeOutput(uint8_t character) {
  text_mode_output += char(character);
}

const std::string& TextModeOutput() {
  return text_mode_output;
}

DisplayView Display() {
  DisplayView view;
  view.mode = mode;
  view.pixels = pixels;
  view.text = text;
  for (int i = 0; i < 16; ++i) {
    const uint8_t* dac = DacRegister(AttributeRegister(uint8_t(i)));
    view.colours[i] = {SixToEightBits(dac[0]), SixToEightBits(dac[1]), SixToEightBits(dac[2])};
  }
  view.cursor_row = cursor_row;
  view.cursor_column = cursor_column;
  view.pixel_generation = pixel_generation;
  view.row_generations = row_generations;
  view.palette_generation = PaletteGeneration();
  view.mode_generation = mode_generation;
  return view;
}

}  // namespace pc
