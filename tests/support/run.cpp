#include "tests/support/run.h"

#include <stdexcept>

#include "host/common/ending_host.h"
#include "host/common/ibm_keys.h"
#include "host/common/program.h"
#include "host/headless/headless_host.h"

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
    EndingHost ending(host, script.end_after);
    result.exit_code = RunIntro(ending, script.command_line);
  }
  result.last_retrace = host.LastRetrace();
  return result;
}
