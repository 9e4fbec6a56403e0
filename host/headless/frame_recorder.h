// A recording of the display into one file, offered the display at chosen retraces: the
// animated GIF and the video. A text-mode frame ends a recording: the animation is of the
// graphics screen, which the program leaves for good when it returns to text mode.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;

  // The display from retrace `retrace` on. Opens the file at the first frame. Returns false
  // once the recording has ended: at a text-mode frame or a write error (see Error()).
  virtual bool AddFrame(uint32_t retrace, const pc::DisplayView& view) = 0;
  // Writes what is still held and closes the file. Without a frame, no file is made.
  virtual void Finish() = 0;

  virtual uint32_t Frames() const = 0;
  // Empty unless writing failed.
  virtual const std::string& Error() const = 0;
};
