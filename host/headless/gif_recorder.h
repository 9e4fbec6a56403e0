// Records the display as an animated GIF: the frames of mode 12h offered at chosen retraces,
// each stored as the rectangle in which its picture differs from the one shown before, with
// delays that keep the clip's time on the PC's timeline. A frame that shows nothing new
// lengthens the frame before it. A text-mode frame ends the recording: the animation is of
// the graphics screen, which the program leaves for good when it returns to text mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/gif_writer.h"
#include "pc/machine.h"

class GifRecorder {
 public:
  // Frames are offered every `every` retraces; the last one lasts that long.
  GifRecorder(std::string path, uint32_t every);

  // The display from retrace `retrace` on. Opens the file at the first frame. Returns false
  // once the recording has ended: at a text-mode frame or a write error (see Error()).
  bool AddFrame(uint32_t retrace, const pc::DisplayView& view);
  // Writes the last frame and closes the file. Without a frame, no file is made.
  void Finish();

  uint32_t Frames() const { return frames_; }
  // Empty unless writing failed.
  const std::string& Error() const { return error_; }

 private:
  // Writes the pending frame, shown until retrace `until_retrace`.
  bool Flush(uint64_t until_retrace);

  std::string path_;
  uint32_t every_;
  GifWriter writer_;
  bool ended_ = false;
  uint32_t frames_ = 0;
  std::string error_;

  // What the GIF shows after the frames given so far: the latest frame that changed it.
  std::vector<uint8_t> shown_pixels_;
  std::array<pc::Rgb, 16> shown_colours_{};
  uint64_t pixel_generation_ = 0, palette_generation_ = 0;
  uint32_t last_retrace_ = 0;

  // The frame not yet written, whose delay runs until the next change.
  GifRect pending_rect_;
  std::vector<uint8_t> pending_indices_;
  uint32_t pending_retrace_ = 0;
};
