// The minimal host that pc/host.h shows at its head, as it stands there: it must keep
// compiling and running the intro to its end, or the header teaches something untrue.
#include <gtest/gtest.h>

#include <string>

#include "host/common/program.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

class MinimalHost : public pc::Host {
 public:
  uint64_t Now() override { return clock_; }
  void WaitUntil(uint64_t deadline) override { clock_ = deadline; }  // time only jumps
  void OnRetrace(uint32_t number) override {
    if (number == 900) pc::KeyboardInterrupt(0x01, 0x1B);  // Esc: scan code, character
    // pc::Display() is the frame as it stands: show it here.
  }
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    output.append(reinterpret_cast<const char*>(data), size);
    return 0;
  }
  int WriteStandardError(const uint8_t*, size_t) override { return 0; }
  bool StandardOutputIsConsole() override { return false; }
  bool StandardInputIsRedirected() override { return false; }
  int ReadStandardInput() override { return pc::kEndOfInput; }
  pc::TimeOfDay LocalTime() override { return {12, 0, 0, 0}; }
  std::string output;

 private:
  uint64_t clock_ = 0;
};

TEST(MinimalHost, TheHeadersHostRunsTheIntroToItsClosingText) {
  MinimalHost host;
  const int exit_code = RunIntro(host, "4");
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(host.output, "\r\nCoded by : Riri, Rezovudav\r\n");
  EXPECT_EQ(pc::Display().mode, pc::VideoMode::kText03h);
}

}  // namespace
