// A powered-on PC on a headless host, for tests of single services.
#pragma once

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "main/intro.h"
#include "pc/machine.h"
#include "pc/pc.h"

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(""); }
  void PowerOn(const std::string& command_line) {
    ResetIntroGlobals();
    pc::PowerOn(host_, command_line);
  }
  void SetMode(uint8_t mode) {
    pc::Registers r;
    r.ah = 0x00;
    r.al = mode;
    pc::Int10h(r);
  }
  uint8_t Pixel(int x, int y) { return pc::Display().pixels[y * pc::kScreenWidth + x]; }
  uint8_t TextChar(int row, int column) {
    return pc::Display().text[(row * pc::kTextColumns + column) * 2];
  }

  HeadlessHost host_;
};
