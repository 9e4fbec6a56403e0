// adintro-capture [options] [-- arguments of the intro]: runs the intro headless on virtual
// time with scripted keys, saving chosen frames as PNG and the final text screen as text.
// The intro's standard output and exit code become the tool's.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/capture/capture_options.h"
#include "host/capture/png_writer.h"
#include "host/frame_rgb.h"
#include "host/headless/headless_host.h"
#include "host/process_host.h"
#include "host/program.h"
#include "host/text_screen.h"
#include "pc/machine.h"

namespace {

// Saves the display as it stands at the moment of the call. A failed write is only reported, so
// the run goes on and the exit code stays the intro's.
void SavePng(const std::string& path) {
  std::string error;
  if (!WritePng(path, RenderRgb(pc::Display()), error)) {
    std::fprintf(stderr, "adintro-capture: cannot write %s: %s\n", path.c_str(), error.c_str());
  }
}

// The blank goes in only once the line has text, so "4" and "x" give "4 x", and an empty first
// argument adds nothing.
std::string JoinIntroArguments(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
  return line;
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

  HeadlessHost host;
  // The ad screen seeds its random colours from the time of day, so repeatable pictures need a
  // time given in the options.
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
  // Runs during RunIntro and reads options by reference. A snapshot without a retrace number never
  // equals one, so it is left for the loop after the run.
  host.SetRetraceObserver([&options](uint32_t retrace) {
    for (const CaptureOptions::Snapshot& png : options.pngs) {
      if (png.retrace == retrace) SavePng(png.path);
    }
  });

  const int exit_code = RunIntro(host, JoinIntroArguments(options.intro_arguments));

  // The display still holds the last frame here, which is what a snapshot without a number saves.
  // One numbered past the last retrace is reported instead: number 900 in a run that ended at 850
  // writes no file.
  for (const CaptureOptions::Snapshot& png : options.pngs) {
    if (!png.retrace) {
      SavePng(png.path);
    } else if (*png.retrace > host.LastRetrace()) {
      std::fprintf(stderr, "adintro-capture: the run ended at retrace %u, before retrace %u: %s not written\n",
                   host.LastRetrace(), *png.retrace, png.path.c_str());
    }
  }
  if (!options.text_path.empty()) {
    std::ofstream text(options.text_path, std::ios::binary);
    text << TextScreenUtf8(pc::Display());
    if (!text) std::fprintf(stderr, "adintro-capture: cannot write %s\n", options.text_path.c_str());
  }
  return exit_code;
}
