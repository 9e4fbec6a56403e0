// Records the display as an animated GIF: the frames of mode 12h offered at chosen retraces,
// each stored as the rectangle in which its picture differs from the one shown before, with
// delays that keep the clip's time on the PC's timeline. A frame that shows nothing new
// lengthens the frame before it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/frame_recorder.h"
#include "host/headless/gif_writer.h"
#include "pc/machine.h"

class GifRecorder : public FrameRecorder {
 public:
  // Frames are offered every `every` retraces; the last one lasts that long.
  GifRecorder(std::string path, uint32_t every);

  bool AddFrame(uint32_t retrace, const pc::DisplayView& view) override;
  void Finish() override;
  uint32_t Frames() const override { return frames_; }
  const std::string& Error() const override { return error_; }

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
