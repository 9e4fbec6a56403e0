#include "host/headless/gif_capture.h"

#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace {

// Retraces between redraws of the progress line (2 s of the intro's time): several redraws a
// second at the speed of a recording, none for a short one.
constexpr uint32_t kProgressInterval = 120;

}  // namespace

GifCapture::GifCapture(const CaptureOptions::Recording& recording, ProgressLine& progress)
    : recording_(recording),
      progress_(progress),
      recorder_(recording.path, recording.every),
      progress_retrace_(recording.from) {}

void GifCapture::AtRetrace(uint32_t retrace) {
  if (!recording_.Records(retrace) || !recorder_.AddFrame(retrace, pc::Display())) return;
  if (retrace - progress_retrace_ < kProgressInterval) return;
  progress_retrace_ = retrace;
  std::string text =
      "adintro-capture: recording " + recording_.path + ": retrace " + std::to_string(retrace);
  if (recording_.to != UINT32_MAX) text += " of " + std::to_string(recording_.to);
  progress_.Show(text + ", " + std::to_string(recorder_.Frames()) + " frames");
}

void GifCapture::Finish(uint32_t last_retrace) {
  recorder_.Finish();
  progress_.Clear();
  const char* path = recording_.path.c_str();
  if (!recorder_.Error().empty()) {
    std::fprintf(stderr, "adintro-capture: cannot write %s: %s\n", path, recorder_.Error().c_str());
  } else if (recording_.from > last_retrace) {
    std::fprintf(stderr,
                 "adintro-capture: the run ended at retrace %u, before retrace %u: %s not "
                 "written\n",
                 last_retrace, recording_.from, path);
  } else if (recorder_.Frames() == 0) {
    std::fprintf(stderr, "adintro-capture: no mode 12h frame to record: %s not written\n", path);
  }
}
