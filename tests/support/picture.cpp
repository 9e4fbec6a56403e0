#include "tests/support/picture.h"

#include <png.h>

#include "tests/support/process.h"

RgbImage ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  RgbImage out{int(image.width), int(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  return out;
}

// The path is the test's own, quoted for the shell.
VideoFrames::VideoFrames(const std::string& path) {
  const std::string size = ShellOutput(
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
      path + "'");
  if (std::sscanf(size.c_str(), "%d,%d", &width_, &height_) != 2 || width_ <= 0 || height_ <= 0 ||
      width_ > 4096 || height_ > 4096) {
    width_ = height_ = 0;
    return;
  }
  const std::string command =
      "ffmpeg -nostdin -v error -i '" + path +
      "' -map 0:v:0 -vsync passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
  pipe_ = popen(command.c_str(), "r");
}

VideoFrames::~VideoFrames() {
  if (pipe_) pclose(pipe_);
}

bool VideoFrames::Next(RgbImage& frame) {
  if (!pipe_) return false;
  frame.width = width_;
  frame.height = height_;
  frame.rgb.resize(size_t(width_) * height_ * 3);
  return fread(frame.rgb.data(), 1, frame.rgb.size(), pipe_) == frame.rgb.size();
}
