#include "host/headless/gif_recorder.h"

#include <algorithm>
#include <utility>

#include "pc/timeline.h"

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

// The start of retrace `retrace` in hundredths of a second, rounded to the nearest. Each
// delay is the difference of two of these, so rounding never adds up over a clip.
uint64_t Hundredths(uint64_t retrace) {
  return (pc::RetraceStart(retrace) * 100 + pc::kPixelClockHz / 2) / pc::kPixelClockHz;
}

// The bounding box of the pixels whose colour on screen differs between what is shown and
// `view` (empty when none does). Colours are compared, not indices: a GIF frame draws its
// rectangle through its own colour table, and every pixel outside keeps the colour it had.
GifRect ChangedRect(const std::vector<uint8_t>& shown, const std::array<pc::Rgb, 16>& colours,
                    const pc::DisplayView& view) {
  bool same[16][16];
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) same[a][b] = colours[a] == view.colours[b];
  }
  int left = kWidth, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* old_row = shown.data() + size_t(y) * kWidth;
    const uint8_t* new_row = view.pixels + size_t(y) * kWidth;
    int x = 0;
    while (x < kWidth && same[old_row[x]][new_row[x] & 0x0F]) ++x;
    if (x == kWidth) continue;
    int last = kWidth - 1;
    while (same[old_row[last]][new_row[last] & 0x0F]) --last;
    if (top < 0) top = y;
    bottom = y;
    if (x < left) left = x;
    if (last > right) right = last;
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

GifRecorder::GifRecorder(std::string path, uint32_t every)
    : path_(std::move(path)), every_(every) {}

bool GifRecorder::AddFrame(uint32_t retrace, const pc::DisplayView& view) {
  if (ended_) return false;
  if (view.mode != pc::VideoMode::kGraphics12h) {
    Finish();
    return false;
  }
  if (frames_ == 0 && !writer_.Open(path_, error_)) {
    ended_ = true;
    return false;
  }
  const bool unchanged = frames_ > 0 && view.pixel_generation == pixel_generation_ &&
                         view.palette_generation == palette_generation_;
  const GifRect rect = frames_ == 0 ? GifRect{0, 0, kWidth, kHeight}
                       : unchanged  ? GifRect{}
                                    : ChangedRect(shown_pixels_, shown_colours_, view);
  if (rect.width > 0) {
    if (frames_ > 0 && !Flush(retrace)) return false;
    shown_pixels_.resize(kPixels);
    uint8_t* shown = shown_pixels_.data();
    std::copy(view.pixels, view.pixels + kPixels, shown);
    for (size_t i = 0; i < kPixels; ++i) shown[i] &= 0x0F;
    shown_colours_ = view.colours;
    pending_indices_.resize(size_t(rect.width) * rect.height);
    for (int y = 0; y < rect.height; ++y) {
      const uint8_t* row = shown_pixels_.data() + size_t(rect.top + y) * kWidth + rect.left;
      std::copy(row, row + rect.width, pending_indices_.begin() + long(y) * rect.width);
    }
    pending_rect_ = rect;
    pending_retrace_ = retrace;
    ++frames_;
  }
  pixel_generation_ = view.pixel_generation;
  palette_generation_ = view.palette_generation;
  last_retrace_ = retrace;
  return true;
}

void GifRecorder::Finish() {
  if (ended_) return;
  ended_ = true;
  if (frames_ > 0 && Flush(last_retrace_ + uint64_t(every_))) writer_.Close(error_);
}

bool GifRecorder::Flush(uint64_t until_retrace) {
  const uint64_t delay = Hundredths(until_retrace) - Hundredths(pending_retrace_);
  if (writer_.WriteFrame(pending_rect_, pending_indices_.data(), shown_colours_, delay, error_)) {
    return true;
  }
  ended_ = true;
  return false;
}
