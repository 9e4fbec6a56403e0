// BIOS video service, interrupt 10h: AH=00h set mode (12h and 03h), AH=0Ch write dot and
// AH=0Eh teletype output, on display page 0. A mode set clears the screen (unless bit 7 of
// AL is set), homes the cursor and loads the attribute map and DAC registers 0 to 63.
// Left out: other modes and functions, pages other than 0, the hardware cursor.
#include <cstring>

#include "pc/devices.h"
#include "pc/font.h"
#include "pc/pc.h"

namespace pc {
namespace {

void SetMode(uint8_t al) {
  const uint8_t number = al & 0x7F;
  if (number != 0x12 && number != 0x03) return;
  SetDisplayMode(VideoMode(number), !(al & 0x80));
  LoadStandardAttributeMap();
  LoadStandardDac();
  TheHost().OnVideoModeSet();
}

void WriteDot(uint8_t colour, uint16_t x, uint16_t y) {
  if (CurrentMode() != VideoMode::kGraphics12h) return;
  if (x >= kScreenWidth || y >= kScreenHeight) return;
  uint8_t& pixel = Pixels()[y * kScreenWidth + x];
  const uint8_t value = (colour & 0x80) ? uint8_t(pixel ^ (colour & 0x0F)) : uint8_t(colour & 0x0F);
  if (pixel != value) {
    pixel = value;
    NoteRowChange(y / kCellHeight);
  }
}

int LastRow() {
  return CurrentMode() == VideoMode::kGraphics12h ? kGraphicsRows - 1 : kTextRows - 1;
}

// Moves every text row up by one and clears the bottom row.
void ScrollUp() {
  if (CurrentMode() == VideoMode::kGraphics12h) {
    constexpr int kRowBytes = kScreenWidth * kCellHeight;
    std::memmove(Pixels(), Pixels() + kRowBytes, size_t(kRowBytes) * (kGraphicsRows - 1));
    std::memset(Pixels() + kRowBytes * (kGraphicsRows - 1), 0, kRowBytes);
  } else {
    constexpr int kRowBytes = kTextColumns * 2;
    std::memmove(TextCells(), TextCells() + kRowBytes, size_t(kRowBytes) * (kTextRows - 1));
    BlankTextCells(TextCells() + kRowBytes * (kTextRows - 1), kTextColumns);
  }
  NoteScreenChange();
}

void LineFeed() {
  if (CursorRow() < LastRow()) {
    ++CursorRow();
  } else {
    ScrollUp();
  }
}

void DrawCharacter(uint8_t character, uint8_t colour) {
  const int row = CursorRow(), column = CursorColumn();
  if (CurrentMode() == VideoMode::kGraphics12h) {
    const uint8_t foreground = colour & 0x0F;
    bool changed = false;
    for (int y = 0; y < kCellHeight; ++y) {
      const uint8_t bits = kFont8x16[character][y];
      uint8_t* line = Pixels() + (row * kCellHeight + y) * kScreenWidth + column * kCellWidth;
      for (int x = 0; x < kCellWidth; ++x) {
        const uint8_t value = (bits & (0x80 >> x)) ? foreground : 0;
        changed |= line[x] != value;
        line[x] = value;
      }
    }
    if (changed) NoteRowChange(row);
  } else {
    uint8_t& cell = TextCells()[(row * kTextColumns + column) * 2];
    if (cell != character) {
      cell = character;
      NoteRowChange(row);
    }
  }
}

}  // namespace

// One character through the teletype: bell, backspace, line feed and carriage return act;
// everything else is drawn at the cursor, which then moves right, wrapping after column 79
// and scrolling past the last row.
void Teletype(uint8_t character, uint8_t colour) {
  switch (character) {
    case 0x07:
      return;
    case 0x08:
      if (CursorColumn() > 0) --CursorColumn();
      return;
    case 0x0A:
      LineFeed();
      return;
    case 0x0D:
      CursorColumn() = 0;
      return;
    default:
      DrawCharacter(character, colour);
      if (++CursorColumn() == kTextColumns) {
        CursorColumn() = 0;
        LineFeed();
      }
  }
}

void Int10h(Registers& r) {
  BeginService();
  switch (r.ah) {
    case 0x00:
      SetMode(r.al);
      break;
    case 0x0C:
      if (r.bh == 0) WriteDot(r.al, r.cx(), r.dx());
      break;
    case 0x0E:
      if (CurrentMode() == VideoMode::kText03h) AppendTextModeOutput(r.al);
      Teletype(r.al, r.bl);
      break;
    default:
      break;
  }
}

}  // namespace pc
