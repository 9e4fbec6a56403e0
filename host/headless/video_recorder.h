// Records the display as a video: every retrace offered is a frame, shown from its retrace's
// time on the 59.94 Hz clock of the video (frame N of the clip is the Nth retrace after the
// first), so the clip lasts exactly as long as the stretch of the run it holds.
#pragma once

#include <cstdint>
#include <string>

#include "host/headless/frame_recorder.h"
#include "host/headless/video_writer.h"

class VideoRecorder : public FrameRecorder {
 public:
  VideoRecorder(std::string path, VideoFormat format) : path_(std::move(path)), format_(format) {}

  bool AddFrame(uint32_t retrace, const pc::DisplayView& view) override;
  void Finish() override;
  uint32_t Frames() const override { return frames_; }
  const std::string& Error() const override { return error_; }

 private:
  std::string path_;
  VideoFormat format_;
  VideoWriter writer_;
  bool ended_ = false;
  uint32_t frames_ = 0;
  uint32_t first_retrace_ = 0;
  std::string error_;
};
