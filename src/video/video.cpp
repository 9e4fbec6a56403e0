#include "video/video.h"

#include "pc/pc.h"

namespace {

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

void SetVideoMode(uint8_t mode) {
  pc::Registers r;
  r.ah = 0x00;
  r.al = mode;  // bit 7 clear: the BIOS clears the screen
  pc::Int10h(r);
}

}  // namespace

void SetGraphicsMode() {
  SetVideoMode(0x12);
}

void SetTextMode() {
  SetVideoMode(0x03);
}

void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  pc::Out(kDacWriteIndex, index);
  pc::Out(kDacData, red);
  pc::Out(kDacData, green);
  pc::Out(kDacData, blue);
}

// Waits out a retrace in progress, then returns as the next one begins.
void WaitRetrace() {
  while (pc::In(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(pc::In(kInputStatus1) & kVerticalRetrace)) {
  }
}

void PutDot(uint16_t x, uint16_t y, uint8_t colour) {
  pc::Registers r;
  r.ah = 0x0C;
  r.al = colour;
  r.bh = 0;  // page
  r.SetCx(x);
  r.SetDx(y);
  pc::Int10h(r);
}

void WriteTeletype(const uint8_t* text, uint8_t colour) {
  const uint8_t length = text[0];
  for (uint16_t i = 1; i <= length; ++i) {
    pc::Registers r;
    r.ah = 0x0E;
    r.al = text[i];
    r.bh = 0;  // page
    r.bl = colour;
    pc::Int10h(r);
  }
}
