// Display memory and what the display shows. Mode 12h keeps one colour index per pixel
// (the four planes folded into one byte); mode 03h keeps 80 x 25 cells of character and
// attribute. The attribute controller's 16 palette registers map a colour index to a DAC
// register. Left out: display pages other than 0, the cursor shape, blinking, other modes.
#include <array>
#include <cstring>

#include "pc/colour.h"
#include "pc/devices.h"

namespace pc {
namespace {

VideoMode mode;
uint8_t pixels[kScreenWidth * kScreenHeight];
uint8_t text[kTextColumns * kTextRows * 2];
std::array<uint8_t, 16> attribute_map;
uint8_t cursor_row, cursor_column;
uint64_t pixel_generation, palette_generation, mode_generation;
uint64_t row_generations[kGraphicsRows];
std::string text_mode_output;

constexpr std::array<uint8_t, 16> kStandardAttributeMap = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

void ResetDisplay() {
  mode = VideoMode::kText03h;
  std::memset(pixels, 0, sizeof pixels);
  for (int i = 0; i < kTextColumns * kTextRows; ++i) text[2 * i] = ' ', text[2 * i + 1] = 0x07;
  attribute_map = kStandardAttributeMap;
  cursor_row = cursor_column = 0;
  pixel_generation = palette_generation = mode_generation = 0;
  for (uint64_t& g : row_generations) g = 0;
  text_mode_output.clear();
}

void SetDisplayMode(VideoMode new_mode, bool clear) {
  mode = new_mode;
  if (clear) {
    std::memset(pixels, 0, sizeof pixels);
    for (int i = 0; i < kTextColumns * kTextRows; ++i) text[2 * i] = ' ', text[2 * i + 1] = 0x07;
  }
  cursor_row = cursor_column = 0;
  text_mode_output.clear();
  NoteScreenChange();
  ++mode_generation;
}

VideoMode CurrentMode() {
  return mode;
}

void LoadStandardAttributeMap() {
  attribute_map = kStandardAttributeMap;
  ++palette_generation;
}

void NoteDacChange(uint8_t index) {
  for (uint8_t mapped : attribute_map) {
    if (mapped == index) {
      ++palette_generation;
      return;
    }
  }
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
    const uint8_t* dac = DacRegister(attribute_map[i]);
    view.colours[i] = {SixToEightBits(dac[0]), SixToEightBits(dac[1]), SixToEightBits(dac[2])};
  }
  view.cursor_row = cursor_row;
  view.cursor_column = cursor_column;
  view.pixel_generation = pixel_generation;
  view.row_generations = row_generations;
  view.palette_generation = palette_generation;
  view.mode_generation = mode_generation;
  return view;
}

}  // namespace pc
