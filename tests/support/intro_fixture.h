// A powered-on PC with the intro's globals as a freshly loaded program has them, for tests of
// the intro's procedures.
#pragma once

#include <string>

#include "main/intro.h"
#include "tests/support/pc_fixture.h"

class IntroTest : public PcTest {
 protected:
  void SetUp() override { PowerOn(""); }
  void PowerOn(const std::string& command_line) {
    ResetIntroGlobals();
    PcTest::PowerOn(command_line);
  }
};
