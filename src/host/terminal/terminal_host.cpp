// Stand-in until the terminal view exists: the intro on the real-time clock, unseen.
#include "host/terminal/terminal_host.h"

#include <time.h>

#include "host/process_host.h"
#include "host/program.h"

namespace {

class SleepingHost : public ProcessHost {
 public:
  void WaitUntil(uint64_t deadline) override {
    const int64_t ns = NanosecondsUntil(deadline);
    if (ns <= 0) return;
    const timespec t{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    nanosleep(&t, nullptr);
  }
  void OnRetrace(uint32_t) override {}
};

}  // namespace

int RunInTerminal(const std::string& command_line) {
  SleepingHost host;
  return RunIntro(host, command_line);
}
