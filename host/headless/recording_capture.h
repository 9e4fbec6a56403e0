// A recording of adintro-capture (--gif, --video): offers its recorder the display at the
// chosen retraces and keeps a progress line up to date.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/headless/capture_options.h"
#include "host/headless/frame_recorder.h"
#include "host/headless/progress_line.h"
#include "host/headless/streamed_output.h"

class RecordingCapture : public StreamedOutput {
 public:
  // Makes the recorder that writes to `path`, where the file is written until it is complete.
  using MakeRecorder = std::function<std::unique_ptr<FrameRecorder>(const std::string& path)>;

  RecordingCapture(const CaptureOptions::Recording& recording, ProgressLine& progress,
                   const MakeRecorder& make_recorder);

  bool AtRetrace(uint32_t retrace, std::string& error) override;

 private:
  bool Close(uint32_t last_retrace, std::string& error) override;
  std::string DefaultLengthNote(uint32_t last_retrace) const override;

  const CaptureOptions::Recording& recording_;
  ProgressLine& progress_;
  std::unique_ptr<FrameRecorder> recorder_;
  uint32_t progress_retrace_;  // where the progress line was last drawn
};
