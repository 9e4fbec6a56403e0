// adintro-capture [options] [-- arguments of the intro]: runs the intro headless on virtual
// time with scripted keys, saving chosen frames as PNG, a stretch of the run as an animated
// GIF or a video, the terminal rendering as an asciicast and the final text screen as text.
// The options and what they mean are in capture_options.cpp, whose table --help prints.
//
// The intro's standard output and exit code become the tool's. The tool's own exit codes: 2
// for a bad command line, --stdin file or an output refused before the run, 125 when an
// output was not written, 255 when a stop signal ended a wait; each output not written gets
// one line on standard error that names it, says why and gives the intro's exit code.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/message_quote.h"
#include "host/common/program.h"
#include "host/common/program_version.h"
#include "host/headless/capture_input.h"
#include "host/headless/capture_options.h"
#include "host/headless/capture_signals.h"
#include "host/headless/cast_capture.h"
#include "host/headless/gif_recorder.h"
#include "host/headless/headless_host.h"
#include "host/headless/output_refusal.h"
#include "host/headless/progress_line.h"
#include "host/headless/recording_capture.h"
#include "host/headless/run_outputs.h"
#include "host/headless/screen_snapshots.h"
#include "host/headless/video_recorder.h"
#include "host/posix/process_host.h"
#include "pc/machine.h"

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kOutputNotWritten = 125;
constexpr int kStopped = 255;  // as a stop request ends the intro

// The headless host, erasing the progress line before the program's own output so that the
// two never share a line of a terminal, passing that output on to the outputs (a cast shows
// it on its terminal), and reading --stdin as the intro asks for it.
class CaptureHost : public HeadlessHost {
 public:
  CaptureHost(ProgressLine& progress, RunOutputs& outputs, CaptureInput* input)
      : progress_(progress), outputs_(outputs), input_(input) {}
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    progress_.Clear();
    outputs_.AddStandardOutput(std::string_view(reinterpret_cast<const char*>(data), size));
    return HeadlessHost::WriteStandardOutput(data, size);
  }
  bool StandardInputIsRedirected() override { return input_ != nullptr; }
  int ReadStandardInput() override { return input_ ? input_->ReadByte() : pc::kEndOfInput; }

 private:
  ProgressLine& progress_;
  RunOutputs& outputs_;
  CaptureInput* input_;
};

// Every output that `options` ask for, in the order in which the failures at the end of the
// run are listed.
void AddOutputs(const CaptureOptions& options, ProgressLine& progress, RunOutputs& outputs) {
  if (options.gif) {
    outputs.Add(
        std::make_unique<RecordingCapture>(*options.gif, progress, [&](const std::string& path) {
          return std::make_unique<GifRecorder>(path, options.gif->every);
        }));
  }
  if (options.video) {
    outputs.Add(
        std::make_unique<RecordingCapture>(*options.video, progress, [&](const std::string& path) {
          return std::make_unique<VideoRecorder>(path, *VideoFormatOf(options.video->path));
        }));
  }
  if (options.cast) {
    outputs.Add(
        std::make_unique<CastCapture>(*options.cast, JoinArguments(options.intro_arguments)));
  }
  for (const CaptureOptions::Snapshot& png : options.pngs) {
    outputs.Add(std::make_unique<PngSnapshot>(png.retrace, png.path));
  }
  if (!options.text_path.empty()) outputs.Add(std::make_unique<TextScreenFile>(options.text_path));
}

void Print(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardHandles();
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    Print(stderr, "adintro-capture: " + error + "\n");
    return kBadCommandLine;
  }
  if (options.action == CaptureOptions::Action::kHelp) {
    Print(stdout, CaptureHelpText());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.action == CaptureOptions::Action::kVersion) {
    Print(stdout, VersionText("adintro-capture"));
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!CheckOutputs(options, error)) {
    Print(stderr, "adintro-capture: " + error + "\n");
    return kBadCommandLine;
  }
  CaptureSignals signals;  // before any wait for a file and any output begun
  std::optional<CaptureInput> input;
  if (options.stdin_path) {
    if (!input.emplace().Open(*options.stdin_path, error)) {
      Print(stderr, "adintro-capture: --stdin " + QuoteForMessage(*options.stdin_path) +
                        ": cannot read it: " + error + "\n");
      return kBadCommandLine;
    }
  }

  ProgressLine progress;
  RunOutputs outputs;
  CaptureHost host(progress, outputs, input ? &*input : nullptr);
  host.SetStartTime(options.time.value_or(CurrentTimeOfDay()));
  host.SetMaxRetraces(options.max_retraces);
  for (const CaptureOptions::ScriptedInput& scripted : options.inputs) {
    host.AddInput(scripted.retrace, scripted.input);
  }
  AddOutputs(options, progress, outputs);
  if (signals.TakeStopRequest()) return kStopped;  // while an output waited for its reader
  host.SetRetraceObserver([&](uint32_t retrace) {
    if (signals.TakeStopRequest()) pc::RequestStop();
    outputs.AtRetrace(retrace);
    if (retrace == options.end_at) pc::RequestStop(0);  // all that was asked for is done
  });

  const int exit_code = RunIntro(host, JoinArguments(options.intro_arguments));
  outputs.Finish(host.LastRetrace());
  std::vector<RunOutputs::Failure> failures = outputs.Failures();
  // An output whose wait a stop signal ended is no failure: the stop ends the tool.
  if (std::erase_if(failures,
                    [](const RunOutputs::Failure& f) { return f.reason == kStoppedWaiting; })) {
    return kStopped;
  }
  for (const RunOutputs::Failure& failure : failures) {
    Print(stderr, "adintro-capture: " + QuoteForMessage(failure.path) +
                      " not written: " + failure.reason +
                      " (the intro's exit code: " + std::to_string(exit_code) + ")\n");
  }
  return failures.empty() ? exit_code : kOutputNotWritten;
}
