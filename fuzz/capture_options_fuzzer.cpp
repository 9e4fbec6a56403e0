// The capture tool's command line from any bytes, split into arguments at NUL bytes. A
// command line is either refused with a reason or gives options that the tool can run on
// without further checks: retraces from 1, a valid time of day, a recording whose range is
// not empty, a cast's terminal that holds the grid, and the arguments after "--" handed on
// unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/headless/capture_options.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "capture options: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += char(data[i]);
    }
  }
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(args, options, error)) {
    Check(!error.empty(), "refused without a reason");
    return 0;
  }
  Check(error.empty(), "a reason for a command line taken");
  if (options.time) {
    const pc::TimeOfDay& t = *options.time;
    Check(t.hours < 24 && t.minutes < 60 && t.seconds < 60 && t.hundredths < 100,
          "a time of day that doesn't exist");
  }
  for (const CaptureOptions::ScriptedInput& input : options.inputs) {
    Check(input.retrace >= 1, "a key before retrace 1");
  }
  for (const CaptureOptions::Snapshot& png : options.pngs) {
    Check(!png.retrace || *png.retrace >= 1, "a PNG before retrace 1");
    Check(!png.path.empty(), "a PNG without a file name");
  }
  if (options.gif) {
    const CaptureOptions::Recording& gif = *options.gif;
    Check(!gif.path.empty(), "a GIF without a file name");
    Check(gif.from >= 1 && gif.every >= 1 && gif.to >= gif.from,
          "a recording with no retrace in it");
    Check(gif.Records(gif.from), "a recording without its first retrace");
  }
  if (options.cast) {
    const CaptureOptions::Cast& cast = *options.cast;
    Check(!cast.path.empty(), "a cast without a file name");
    Check(cast.columns >= 80 && cast.rows >= 30 && cast.columns <= 65535 && cast.rows <= 65535,
          "a cast's terminal that can't hold the grid or be told its size");
    Check(cast.end_retrace == 0 ||
              cast.end_retrace == kDefaultRecordingFrom + kDefaultRecordingRetraces - 1,
          "a cast that ends the run elsewhere");
  }
  Check(options.max_retraces >= 1, "no retrace to run");
  // What follows a "--" in an option's place, as it was.
  const std::vector<std::string>& intro = options.intro_arguments;
  Check(intro.size() < args.size() && std::equal(intro.rbegin(), intro.rend(), args.rbegin()) &&
            (intro.empty() || args[args.size() - intro.size() - 1] == "--"),
        "the intro's arguments changed");
  return 0;
}
