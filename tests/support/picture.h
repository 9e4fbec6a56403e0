// Pictures that the tests read back: the capture tool's PNGs as RGB, a video's frames as a
// player decodes them.
#pragma once

#include <cstdio>
#include <string>

#include "host/common/frame_rgb.h"

// The PNG at `path` as 8-bit RGB; an empty image when it can't be read.
RgbImage ReadPng(const std::string& path);

// The frames of the video at `path`, one at a time, decoded into RGB by the ffmpeg program
// at the size ffprobe gives its first video stream, so that a long video never has to fit in
// memory at once.
class VideoFrames {
 public:
  explicit VideoFrames(const std::string& path);
  VideoFrames(const VideoFrames&) = delete;
  VideoFrames& operator=(const VideoFrames&) = delete;
  ~VideoFrames();

  // The next frame into `frame`; false at the end of the video, or if it can't be decoded.
  bool Next(RgbImage& frame);
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  FILE* pipe_ = nullptr;
  int width_ = 0, height_ = 0;
};
