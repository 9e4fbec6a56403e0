#include "host/headless/recording_capture.h"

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
    : recording_(recording),
      progress_(progress),
      output_(recording.path),
      recorder_(make_recorder(BeginOutput())),
      progress_retrace_(recording.from) {}

const std::string& RecordingCapture::BeginOutput() {
  output_.Begin(begin_error_);
  return output_.WritePath();
}

void RecordingCapture::AtRetrace(uint32_t retrace) {
  if (!begin_error_.empty() || !recording_.Records(retrace) ||
      !recorder_->AddFrame(retrace, pc::Display())) {
    return;
  }
  if (retrace - progress_retrace_ < kProgressInterval) return;
  progress_retrace_ = retrace;
  std::string text = "adintro-capture: recording " + QuoteForMessage(recording_.path) +
                     ": retrace " + std::to_string(retrace);
  if (recording_.to != UINT32_MAX) text += " of " + std::to_string(recording_.to);
  progress_.Show(text + ", " + std::to_string(recorder_->Frames()) + " frames");
}

std::string RecordingCapture::Finish(uint32_t last_retrace) {
  progress_.Clear();
  if (!begin_error_.empty()) return begin_error_;
  recorder_->Finish();
  std::string error = recorder_->Error();
  if (error.empty() && recording_.from > last_retrace) {
    error = "the run ended at retrace " + std::to_string(last_retrace) + ", before retrace " +
            std::to_string(recording_.from);
  } else if (error.empty() && recorder_->Frames() == 0) {
    error = "no mode 12h frame to record";
  }
  if (!error.empty()) {
    output_.Abandon();
    return error;
  }
  const std::string size = FileSizeText(output_.WritePath());
  if (!output_.Commit(error)) return error;
  if (recording_.default_length) {
    const uint32_t last = std::min(recording_.to, last_retrace);
    const double seconds =
        double(pc::ClocksToNanoseconds((last - recording_.from + 1) * pc::kClocksPerFrame)) / 1e9;
    std::fprintf(stderr, "adintro-capture: recorded retraces %u to %u (%.1f s) to %s, %s\n",
                 recording_.from, last, seconds, QuoteForMessage(recording_.path).c_str(),
                 size.c_str());
  }
  return "";
}
