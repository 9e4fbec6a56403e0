// Writes a video with FFmpeg's libraries, one RGB picture at a time, each shown from its
// frame number on a clock of 1001/60000 s (so frame N is retrace N of the clip at 59.94 Hz).
// The file's name chooses the container and the codec:
//   .mp4   H.264 (libx264), 4:2:0, each pixel 2 x 2, the index at the front for the web
//   .webm  VP9 (libvpx), 4:2:0, each pixel 2 x 2
//   .mkv   FFV1, lossless RGB, each pixel as it is
// At scale 2 every 2 x 2 block of the picture is one screen pixel, so 4:2:0's one colour per
// 2 x 2 block keeps every pixel's colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/frame_rgb.h"

enum class VideoFormat { kMp4, kWebm, kMkv };

// The format that a file's name ends in (its letters in either case); none for another.
std::optional<VideoFormat> VideoFormatOf(std::string_view path);

// True for a format written with seeks back into the file, which a FIFO can't take.
bool VideoNeedsSeeking(VideoFormat format);

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct VideoFormatSpec;

class VideoWriter {
 public:
  VideoWriter() = default;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;
  ~VideoWriter();  // frees what is still open; the file is left unfinished

  // Each returns false with a one-line reason in `error`. Open takes the size of the
  // pictures to come.
  bool Open(const std::string& path, VideoFormat format, int width, int height, std::string& error);
  // `picture` is shown from frame `number` on; numbers grow.
  bool WriteFrame(const RgbImage& picture, int64_t number, std::string& error);
  // Encodes what the encoder still holds, writes the container's end and closes the file.
  bool Close(std::string& error);

 private:
  // The phases of Open.
  bool OpenEncoder(const VideoFormatSpec& spec, const std::string& path, int width, int height,
                   std::string& error);
  bool OpenScaler(const VideoFormatSpec& spec, int width, int height, std::string& error);
  bool OpenFile(const VideoFormatSpec& spec, const std::string& path, std::string& error);
  // Sends `frame` to the encoder (none: the end) and writes the packets it gives back.
  bool Encode(const AVFrame* frame, std::string& error);

  AVFormatContext* container_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int height_ = 0;  // of the pictures given
};
