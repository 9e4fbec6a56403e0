// A recording of adintro-capture (--gif, --video): offers its recorder the display at the
// chosen retraces, keeps a progress line up to date, and at the end puts the file in place or
// says why there is none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/headless/capture_options.h"
#include "host/headless/capture_output.h"
#include "host/headless/frame_recorder.h"
#include "host/headless/progress_line.h"

class RecordingCapture {
 public:
  // Makes the recorder that writes to `path`, where the file is written until it is complete.
  using MakeRecorder = std::function<std::unique_ptr<FrameRecorder>(const std::string& path)>;

  RecordingCapture(const CaptureOptions::Recording& recording, ProgressLine& progress,
                   const MakeRecorder& make_recorder);

  // Retrace `retrace` has begun; pc::Display() shows it.
  void AtRetrace(uint32_t retrace);
  // The run ended at retrace `last_retrace`: finishes the file and puts it in place. Returns
  // why no file was written, or nothing when one was. A recording of the default length
  // says on standard error what it recorded.
  std::string Finish(uint32_t last_retrace);

 private:
  const std::string& BeginOutput();

  const CaptureOptions::Recording& recording_;
  ProgressLine& progress_;
  CaptureOutput output_;
  std::string begin_error_;  // why the file can't be written at all
  std::unique_ptr<FrameRecorder> recorder_;
  uint32_t progress_retrace_;  // where the progress line was last drawn
};
