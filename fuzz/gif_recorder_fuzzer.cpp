// The GIF recorder's frame differ on any sequence of frames that the bytes describe: filled
// rectangles, scattered pixels, colour changes, frames that change nothing, and a switch to
// text mode. The GIF, read back with giflib and drawn frame over frame, must show each
// distinct picture offered, in order, for the time from its retrace to the next change (the
// last one for `every` retraces), in hundredths of a second rounded as the recorder promises.
#include <gif_lib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/gif_recorder.h"
#include "pc/timeline.h"

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr size_t kPixels = size_t(kWidth) * kHeight;
constexpr int kMaxFrames = 12;

using Picture = std::vector<uint32_t>;  // 0xRRGGBB per pixel

// The harness's own per-pixel work is not what is being explored: left without coverage
// tracing, it takes a tenth of the time.
#define ORACLE __attribute__((no_sanitize("coverage")))

struct Shown {
  Picture picture;
  uint64_t hundredths;
};

[[noreturn]] void Fail(const char* what, size_t frame) {
  std::fprintf(stderr, "gif recorder: %s (picture %zu)\n", what, frame);
  std::abort();
}

// The bytes as a source of numbers; zeros once they run out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint32_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Next16() { return Next() << 8 | Next(); }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

uint64_t Hundredths(uint64_t retrace) {
  return (pc::RetraceStart(retrace) * 100 + pc::kPixelClockHz / 2) / pc::kPixelClockHz;
}

ORACLE Picture Colour(const std::vector<uint8_t>& pixels, const std::array<pc::Rgb, 16>& colours) {
  Picture picture(kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    const pc::Rgb& c = colours[pixels[i]];
    picture[i] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }
  return picture;
}

// Adds a picture shown for `hundredths`, merged with the one before when it looks the same.
ORACLE void Append(std::vector<Shown>& shown, Picture picture, uint64_t hundredths) {
  if (!shown.empty() && shown.back().picture == picture) {
    shown.back().hundredths += hundredths;
  } else {
    shown.push_back({std::move(picture), hundredths});
  }
}

ORACLE std::vector<Shown> ReadBack(const std::string& path) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) Fail("giflib cannot open the GIF", 0);
  if (DGifSlurp(gif) != GIF_OK) Fail("giflib cannot read the GIF", 0);
  if (gif->SWidth != kWidth || gif->SHeight != kHeight) Fail("a screen of another size", 0);
  std::vector<Shown> shown;
  Picture canvas(kPixels, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    if (!d.ColorMap || d.Left < 0 || d.Top < 0 || d.Left + d.Width > kWidth ||
        d.Top + d.Height > kHeight) {
      Fail("a frame without colours or beyond the screen", size_t(i));
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const uint8_t index = image.RasterBits[size_t(y) * d.Width + x];
        if (index >= d.ColorMap->ColorCount) Fail("an index beyond the frame's colours", i);
        const GifColorType& c = d.ColorMap->Colors[index];
        canvas[size_t(d.Top + y) * kWidth + d.Left + x] =
            uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
      }
    }
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) Fail("a frame without a delay", i);
    Append(shown, canvas, uint64_t(control.DelayTime));
  }
  DGifCloseFile(gif, &code);
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  // Mostly short steps; 255 stands for one longer than a GIF frame's 16-bit delay can hold.
  const uint32_t step = bytes.Next();
  const uint32_t every = step == 255 ? 40000 : 1 + step % 8;
  uint32_t retrace = 1 + bytes.Next16();

  std::vector<uint8_t> pixels(kPixels, 0);
  std::array<pc::Rgb, 16> colours{};
  std::array<uint64_t, pc::kGraphicsRows> rows{};
  pc::DisplayView view;
  view.mode = pc::VideoMode::kGraphics12h;
  view.pixels = pixels.data();
  view.row_generations = rows.data();
  view.pixel_generation = view.palette_generation = 1;

  const std::string path = "/tmp/adintro-gif-fuzzer-" + std::to_string(getpid()) + ".gif";
  GifRecorder recorder(path, every);
  std::vector<std::pair<Picture, uint32_t>> offered;  // each picture and its retrace
  for (int frame = 0; frame < kMaxFrames && !bytes.Empty(); ++frame) {
    const uint32_t op = bytes.Next() % 6;
    if (op == 0) {  // a filled rectangle
      const uint32_t x = bytes.Next16() % kWidth, y = bytes.Next16() % kHeight;
      const uint32_t w = 1 + bytes.Next16() % (kWidth - x), h = 1 + bytes.Next16() % (kHeight - y);
      const uint8_t index = uint8_t(bytes.Next() & 0x0F);
      for (uint32_t r = y; r < y + h; ++r) std::fill_n(&pixels[r * kWidth + x], w, index);
      ++view.pixel_generation;
    } else if (op == 1) {  // scattered pixels
      for (uint32_t n = 1 + bytes.Next() % 16; n > 0; --n) {
        const uint32_t at = (bytes.Next16() << 8 | bytes.Next()) % kPixels;
        pixels[at] = uint8_t(bytes.Next() & 0x0F);
      }
      ++view.pixel_generation;
    } else if (op == 2) {  // a colour
      pc::Rgb& c = colours[bytes.Next() & 0x0F];
      c = {uint8_t(bytes.Next()), uint8_t(bytes.Next()), uint8_t(bytes.Next())};
      ++view.palette_generation;
    } else if (op == 3) {  // news of a change that changes nothing
      ++view.pixel_generation;
      ++view.palette_generation;
    } else if (op == 5) {  // text mode: the recording ends
      view.mode = pc::VideoMode::kText03h;
    }
    view.colours = colours;
    const bool recording = recorder.AddFrame(retrace, view);
    if (view.mode != pc::VideoMode::kGraphics12h) {
      if (recording) Fail("a text-mode frame recorded", size_t(frame));
      break;
    }
    if (!recording) Fail("a frame refused", size_t(frame));
    offered.emplace_back(Colour(pixels, colours), retrace);
    retrace += every;
  }
  recorder.Finish();
  if (!recorder.Error().empty()) Fail("writing failed", 0);
  if (offered.empty()) {
    if (access(path.c_str(), F_OK) == 0) Fail("a GIF without frames", 0);
    return 0;
  }
  std::vector<Shown> merged;
  for (size_t i = 0; i < offered.size(); ++i) {
    const uint64_t until = i + 1 < offered.size() ? offered[i + 1].second : retrace;
    Append(merged, std::move(offered[i].first), Hundredths(until) - Hundredths(offered[i].second));
  }
  const std::vector<Shown> shown = ReadBack(path);
  unlink(path.c_str());
  if (shown.size() != merged.size()) Fail("another number of pictures", shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].picture != merged[i].picture) Fail("a picture that differs", i);
    if (shown[i].hundredths != merged[i].hundredths) Fail("a picture shown for another time", i);
  }
  return 0;
}
