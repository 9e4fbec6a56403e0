// adintro-capture [options] [-- arguments of the intro]: runs the intro headless on virtual
// time with scripted keys, saving chosen frames as PNG, a stretch of the run as an animated
// GIF and the final text screen as text. The intro's standard output and exit code become
// the tool's; a bad command line gives a one-line message and exit code 2.
//
//   --time HH:MM:SS.CC     the time of day at the start (default: now)
//   --key N:KEY            a key at retrace N (a character, Esc, Right, F1, Ctrl-C, ...,
//                          or Ctrl-Break, a stop request)
//   --png N:FILE           the frame at retrace N as PNG; end:FILE when the program ends
//   --gif FILE             an animated GIF of the mode 12h screen, looping forever, from
//     [--from N]           retrace N (default 1)
//     [--to M]             to retrace M (default: until the run or its graphics end)
//     [--every K]          recording every Kth retrace (default 2: delays of 3, 3 and 4
//                          hundredths of a second, the rate a browser still keeps)
//   --text FILE            the final text screen as UTF-8
//   --stdin FILE           the intro's standard input from FILE
//   --max-retraces N       stop with exit code 124 at retrace N (default 100000)
//
// Retrace N is the Nth vertical retrace since the start, the first being 1.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/common/frame_rgb.h"
#include "host/common/program.h"
#include "host/common/text_screen.h"
#include "host/headless/capture_options.h"
#include "host/headless/gif_capture.h"
#include "host/headless/headless_host.h"
#include "host/headless/png_writer.h"
#include "host/headless/progress_line.h"
#include "host/posix/process_host.h"
#include "pc/machine.h"

namespace {

// The headless host, erasing the progress line before the program's own output so that the
// two never share a line of a terminal.
class CaptureHost : public HeadlessHost {
 public:
  explicit CaptureHost(ProgressLine& progress) : progress_(progress) {}
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    progress_.Clear();
    return HeadlessHost::WriteStandardOutput(data, size);
  }

 private:
  ProgressLine& progress_;
};

void SavePng(const std::string& path, ProgressLine& progress) {
  std::string error;
  if (!WritePng(path, RenderRgb(pc::Display()), error)) {
    progress.Clear();
    std::fprintf(stderr, "adintro-capture: cannot write %s: %s\n", path.c_str(), error.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardHandles();
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "adintro-capture: %s\n", error.c_str());
    return 2;
  }

  ProgressLine progress;
  CaptureHost host(progress);
  host.SetStartTime(options.time.value_or(CurrentTimeOfDay()));
  host.SetMaxRetraces(options.max_retraces);
  for (const CaptureOptions::ScriptedInput& scripted : options.inputs) {
    host.AddInput(scripted.retrace, scripted.input);
  }
  if (options.stdin_path) {
    std::ifstream file(*options.stdin_path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "adintro-capture: cannot read %s\n", options.stdin_path->c_str());
      return 2;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    host.SetStandardInput(bytes.str());
  }
  std::optional<GifCapture> gif;
  if (options.gif) gif.emplace(*options.gif, progress);
  host.SetRetraceObserver([&](uint32_t retrace) {
    for (const CaptureOptions::Snapshot& png : options.pngs) {
      if (png.retrace == retrace) SavePng(png.path, progress);
    }
    if (gif) gif->AtRetrace(retrace);
  });

  const int exit_code = RunIntro(host, JoinArguments(options.intro_arguments));
  if (gif) gif->Finish(host.LastRetrace());
  for (const CaptureOptions::Snapshot& png : options.pngs) {
    if (!png.retrace) {
      SavePng(png.path, progress);
    } else if (*png.retrace > host.LastRetrace()) {
      std::fprintf(
          stderr,
          "adintro-capture: the run ended at retrace %u, before retrace %u: %s not written\n",
          host.LastRetrace(), *png.retrace, png.path.c_str());
    }
  }
  if (!options.text_path.empty()) {
    std::ofstream text(options.text_path, std::ios::binary);
    text << TextScreenUtf8(pc::Display());
    if (!text)
      std::fprintf(stderr, "adintro-capture: cannot write %s\n", options.text_path.c_str());
  }
  return exit_code;
}
