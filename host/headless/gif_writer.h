// Writes an animated GIF one frame at a time with giflib: a 640 x 480 screen, each frame a
// rectangle of colour indices with its own 16 colours, drawn over the frames before it and
// shown for a delay in hundredths of a second, the whole clip looping forever.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/machine.h"

struct GifFileType;
struct ColorMapObject;

struct GifRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const GifRect&) const = default;
};

class GifWriter {
 public:
  GifWriter() = default;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter();  // closes a file still open, ignoring errors

  // Each returns false with a reason in `error`.
  bool Open(const std::string& path, std::string& error);
  // `indices` holds rect.width x rect.height colour indices, row by row; giflib masks them
  // in place. A delay beyond the 16 bits of a GIF frame continues in one-pixel frames that
  // repeat the first pixel, so the picture holds while the time stays true.
  bool WriteFrame(const GifRect& rect, uint8_t* indices, const std::array<pc::Rgb, 16>& colours,
                  uint64_t delay, std::string& error);
  bool Close(std::string& error);

 private:
  static int WriteToSink(GifFileType* gif, const uint8_t* data, int size);
  bool WriteImage(const GifRect& rect, uint8_t* indices, uint16_t delay);
  bool Fail(std::string& error);

  // Where giflib's bytes go, and the system's reason when a write of them failed.
  struct Sink {
    FILE* file = nullptr;
    std::string error;
  };

  Sink sink_;
  GifFileType* gif_ = nullptr;
  ColorMapObject* colour_map_ = nullptr;
};
