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
#include <optional>
#include <string>
#include <vector>

#include "host/common/frame_rgb.h"
#include "host/common/message_quote.h"
#include "host/common/program.h"
#include "host/common/program_version.h"
#include "host/common/text_screen.h"
#include "host/headless/capture_input.h"
#include "host/headless/capture_options.h"
#include "host/headless/capture_output.h"
#include "host/headless/capture_signals.h"
#include "host/headless/cast_capture.h"
#include "host/headless/gif_recorder.h"
#include "host/headless/headless_host.h"
#include "host/headless/output_refusal.h"
#include "host/headless/png_writer.h"
#include "host/headless/progress_line.h"
#include "host/headless/recording_capture.h"
#include "host/headless/video_recorder.h"
#include "host/posix/process_host.h"
#include "pc/machine.h"

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kOutputNotWritten = 125;
constexpr int kStopped = 255;  // as a stop request ends the intro

// The headless host, erasing the progress line before the program's own output so that the
// two never share a line of a terminal, and reading --stdin as the intro asks for it.
class CaptureHost : public HeadlessHost {
 public:
  CaptureHost(ProgressLine& progress, CaptureInput* input) : progress_(progress), input_(input) {}
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    progress_.Clear();
    if (cast) cast->AddStandardOutput(std::string_view(reinterpret_cast<const char*>(data), size));
    return HeadlessHost::WriteStandardOutput(data, size);
  }
  bool StandardInputIsRedirected() override { return input_ != nullptr; }
  int ReadStandardInput() override { return input_ ? input_->ReadByte() : pc::kEndOfInput; }

  CastCapture* cast = nullptr;  // shows the intro's standard output on its terminal

 private:
  ProgressLine& progress_;
  CaptureInput* input_;
};

// An output that was not written, and why.
struct Failure {
  std::string path, reason;
};

void SavePng(const std::string& path, std::vector<Failure>& failures) {
  CaptureOutput output(path);
  std::string error;
  if (!output.Begin(error) || !WritePng(output.WritePath(), RenderRgb(pc::Display()), error) ||
      !output.Commit(error)) {
    failures.push_back({path, error});
  }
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
  if (const std::string refusal = RefusedOutput(options); !refusal.empty()) {
    Print(stderr, "adintro-capture: " + refusal + "\n");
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
  CaptureHost host(progress, input ? &*input : nullptr);
  host.SetStartTime(options.time.value_or(CurrentTimeOfDay()));
  host.SetMaxRetraces(options.max_retraces);
  for (const CaptureOptions::ScriptedInput& scripted : options.inputs) {
    host.AddInput(scripted.retrace, scripted.input);
  }
  std::vector<Failure> failures;
  std::optional<RecordingCapture> gif, video;
  if (options.gif) {
    gif.emplace(*options.gif, progress, [&](const std::string& path) {
      return std::make_unique<GifRecorder>(path, options.gif->every);
    });
  }
  if (options.video) {
    video.emplace(*options.video, progress, [&](const std::string& path) {
      return std::make_unique<VideoRecorder>(path, *VideoFormatOf(options.video->path));
    });
  }
  std::optional<CastCapture> cast;
  if (options.cast)
    host.cast = &cast.emplace(*options.cast, JoinArguments(options.intro_arguments));
  if (signals.TakeStopRequest()) return kStopped;  // while an output waited for its reader
  host.SetRetraceObserver([&](uint32_t retrace) {
    if (signals.TakeStopRequest()) pc::RequestStop();
    for (const CaptureOptions::Snapshot& png : options.pngs) {
      if (png.retrace == retrace) SavePng(png.path, failures);
    }
    if (gif) gif->AtRetrace(retrace);
    if (video) video->AtRetrace(retrace);
    if (cast) cast->AtRetrace(retrace);
    if (retrace == options.end_at) pc::RequestStop(0);  // all that was asked for is done
  });

  const int exit_code = RunIntro(host, JoinArguments(options.intro_arguments));
  const uint32_t last = host.LastRetrace();
  if (gif) {
    if (std::string reason = gif->Finish(last); !reason.empty()) {
      failures.push_back({options.gif->path, reason});
    }
  }
  if (video) {
    if (std::string reason = video->Finish(last); !reason.empty()) {
      failures.push_back({options.video->path, reason});
    }
  }
  if (cast) {
    if (std::string reason = cast->Finish(last); !reason.empty()) {
      failures.push_back({options.cast->path, reason});
    }
  }
  for (const CaptureOptions::Snapshot& png : options.pngs) {
    if (!png.retrace) {
      SavePng(png.path, failures);
    } else if (*png.retrace > last) {
      failures.push_back({png.path, "the run ended at retrace " + std::to_string(last) +
                                        ", before retrace " + std::to_string(*png.retrace)});
    }
  }
  if (!options.text_path.empty() &&
      !WriteOutputFile(options.text_path, TextScreenUtf8(pc::Display()), error)) {
    failures.push_back({options.text_path, error});
  }
  // An output whose wait a stop signal ended is no failure: the stop ends the tool.
  if (std::erase_if(failures, [](const Failure& f) { return f.reason == kStoppedWaiting; })) {
    return kStopped;
  }
  for (const Failure& failure : failures) {
    Print(stderr, "adintro-capture: " + QuoteForMessage(failure.path) +
                      " not written: " + failure.reason +
                      " (the intro's exit code: " + std::to_string(exit_code) + ")\n");
  }
  return failures.empty() ? exit_code : kOutputNotWritten;
}
