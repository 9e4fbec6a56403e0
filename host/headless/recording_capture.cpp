#include "host/headless/recording_capture.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/common/message_quote.h"
#include "pc/machine.h"
#include "pc/timeline.h"

namespace {

// Retraces between redraws of the progress line (2 s of the intro's time): several redraws a
// second at the speed of a recording, none for a short one.
constexpr uint32_t kProgressInterval = 120;

}  // namespace

RecordingCapture::RecordingCapture(const CaptureOptions::Recording& recording,
                                   ProgressLine& progress, const MakeRecorder& make_recorder)
    : StreamedOutput(recording.path),
      recording_(recording),
      progress_(progress),
      recorder_(make_recorder(WritePath())),
      progress_retrace_(recording.from) {}

// A recorder's failure is said once, when the run ends (Close).
bool RecordingCapture::AtRetrace(uint32_t retrace, std::string& /*error*/) {
  if (!Begun() || !recording_.Records(retrace) || !recorder_->AddFrame(retrace, pc::Display())) {
    return true;
  }
  if (retrace - progress_retrace_ < kProgressInterval) return true;
  progress_retrace_ = retrace;
  std::string text = "adintro-capture: recording " + QuoteForMessage(recording_.path) +
                     ": retrace " + std::to_string(retrace);
  if (recording_.to != UINT32_MAX) text += " of " + std::to_string(recording_.to);
  progress_.Show(text + ", " + std::to_string(recorder_->Frames()) + " frames");
  return true;
}

bool RecordingCapture::Close(uint32_t last_retrace, std::string& error) {
  progress_.Clear();
  if (!Begun()) return true;
  recorder_->Finish();
  if (!recorder_->Error().empty()) {
    error = recorder_->Error();
    return false;
  }
  if (recording_.from > last_retrace) {
    error = RunEndedBefore(last_retrace, recording_.from);
    return false;
  }
  if (recorder_->Frames() == 0) {
    error = "no mode 12h frame to record";
    return false;
  }
  return true;
}

std::string RecordingCapture::DefaultLengthNote(uint32_t last_retrace) const {
  if (!recording_.default_length) return "";
  const uint32_t last = std::min(recording_.to, last_retrace);
  const double seconds =
      double(pc::ClocksToNanoseconds((last - recording_.from + 1) * pc::kClocksPerFrame)) / 1e9;
  char note[100];
  std::snprintf(note, sizeof note, "recorded retraces %u to %u (%.1f s)", recording_.from, last,
                seconds);
  return note;
}
