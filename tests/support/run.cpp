#include "tests/support/run.h"

#include <stdexcept>

#include "host/common/ending_host.h"
#include "host/common/ibm_keys.h"
#include "host/common/program.h"
#include "host/headless/headless_host.h"

namespace {

// Holds told to an end after a time: a fixed time, as if held before the run.
class FixedHolds : public ClockHolds {
 public:
  explicit FixedHolds(uint64_t held) : held_(held) {}
  uint64_t HeldClocks() override { return held_; }
  void LimitHolds(uint64_t end) override { limit = end; }
  uint64_t limit = 0;

 private:
  uint64_t held_;
};

}  // namespace

RunResult RunHeadless(const RunScript& script) {
  HeadlessHost host;
  RunResult result;
  host.SetStartTime(script.time);
  host.SetMaxRetraces(script.max_retraces);
  host.CaptureStandardOutput(&result.standard_output);
  host.CaptureStandardError(&result.standard_error);
  if (script.standard_input) host.SetStandardInput(*script.standard_input);
  for (const auto& [retrace, name] : script.keys) {
    const std::optional<HeadlessHost::Input> input = HeadlessHost::InputForKeyName(name);
    if (!input) throw std::invalid_argument("unknown key " + name);
    host.AddInput(retrace, *input);
  }
  if (script.at_retrace) host.SetRetraceObserver(script.at_retrace);
  if (script.end_after == 0) {
    result.exit_code = RunIntro(host, script.command_line);
  } else {
    FixedHolds holds(script.held_clocks);
    EndingHost ending(host, script.end_after, &holds);
    result.exit_code = RunIntro(ending, script.command_line);
    result.hold_limit = holds.limit;
  }
  result.last_retrace = host.LastRetrace();
  return result;
}
