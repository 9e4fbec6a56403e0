// A powered-on PC on a headless host, for tests of the PC's devices and services. The
// helpers call the services as a DOS program would (ports and interrupts), nothing of the
// intro.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(""); }
  void PowerOn(const std::string& command_line) { pc::PowerOn(host_, command_line); }

  // Interrupt 10h: AH=00h set mode, AH=0Ch write dot, AH=0Eh teletype (one call a character).
  void SetMode(uint8_t mode) {
    pc::Registers r;
    r.ah = 0x00;
    r.al = mode;
    pc::Int10h(r);
  }
  void WriteDot(uint16_t x, uint16_t y, uint8_t colour) {
    pc::Registers r;
    r.ah = 0x0C;
    r.al = colour;
    r.SetCx(x);
    r.SetDx(y);
    pc::Int10h(r);
  }
  void Teletype(std::string_view text, uint8_t colour) {
    for (char c : text) {
      pc::Registers r;
      r.ah = 0x0E;
      r.al = uint8_t(c);
      r.bl = colour;
      pc::Int10h(r);
    }
  }
  // DAC register `index` through ports 3C8h and 3C9h.
  void WriteDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::Out(0x3C8, index);
    for (uint8_t v : {red, green, blue}) pc::Out(0x3C9, v);
  }
  // Polls bit 3 of 3DAh until a retrace begins.
  void PollForRetrace() {
    while (pc::In(0x3DA) & 0x08) {
    }
    while (!(pc::In(0x3DA) & 0x08)) {
    }
  }
  // Interrupt 16h AH=01h: whether a keystroke waits; interrupt 21h AH=07h: read a character.
  bool KeyStatus() {
    pc::Registers r;
    r.ah = 0x01;
    pc::Int16h(r);
    return !r.zf;
  }
  uint8_t DirectInput() {
    pc::Registers r;
    r.ah = 0x07;
    pc::Int21h(r);
    return r.al;
  }

  // Colour index i as the display shows it, in 8-bit components.
  static std::array<uint8_t, 3> Shown(uint8_t index) {
    const pc::Rgb c = pc::Display().colours[index];
    return {c.r, c.g, c.b};
  }
  uint8_t Pixel(int x, int y) { return pc::Display().pixels[y * pc::kScreenWidth + x]; }
  uint8_t TextChar(int row, int column) {
    return pc::Display().text[(row * pc::kTextColumns + column) * 2];
  }

  HeadlessHost host_;
};
