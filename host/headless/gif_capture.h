// The --gif recording of adintro-capture: offers the recorder the display at the chosen
// retraces, keeps a progress line up to date, and reports at the end what went wrong.
#pragma once

#include <cstdint>

#include "host/headless/capture_options.h"
#include "host/headless/gif_recorder.h"
#include "host/headless/progress_line.h"

class GifCapture {
 public:
  GifCapture(const CaptureOptions::Recording& recording, ProgressLine& progress);

  // Retrace `retrace` has begun; pc::Display() shows it.
  void AtRetrace(uint32_t retrace);
  // The run ended at retrace `last_retrace`: writes the file out, or says why there is none.
  void Finish(uint32_t last_retrace);

 private:
  const CaptureOptions::Recording& recording_;
  ProgressLine& progress_;
  GifRecorder recorder_;
  uint32_t progress_retrace_;  // where the progress line was last drawn
};
