#include "host/terminal_image/strip_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/terminal_image/pixel_words.h"

// Target pixel t of `target` covers the source pixels from t * source / target up to the
// next one's first (at least one): growing, blocks of floor or ceil of the ratio; shrinking,
// the source pixels split among the targets with none left out.
std::vector<StripScaler::Span> StripScaler::Spans(int source, int target) {
  std::vector<Span> spans(target);
  for (int t = 0; t < target; ++t) {
    const int first = t * source / target;
    const int end = std::max(first + 1, (t + 1) * source / target);
    spans[t] = {uint16_t(first), uint16_t(end - first)};
  }
  return spans;
}

StripScaler::StripScaler(CellPixels cell)
    : width_(pc::kTextColumns * std::clamp(cell.width, 1, kLargestCell.width)),
      height_(kStripRows * std::clamp(cell.height, 1, kLargestCell.height)),
      columns_(Spans(pc::kScreenWidth, width_)),
      rows_(Spans(kStripHeight, height_)),
      single_columns_(
          std::all_of(columns_.begin(), columns_.end(), [](Span s) { return s.count == 1; })) {
  if (!single_columns_) return;
  starts_.assign(pc::kScreenWidth + 1, uint16_t(width_));
  for (int t = width_ - 1; t >= 0; --t) starts_[columns_[t].first] = uint16_t(t);
}

void StripScaler::ScaleRow(const uint8_t* source, uint8_t* target) const {
  if (width_ == pc::kScreenWidth) {
    std::memcpy(target, source, width_);
  } else if (single_columns_) {
    // Mostly black: eight black screen pixels at a time stay as the clearing left them.
    std::memset(target, 0, width_);
    for (int x = 0; x < pc::kScreenWidth; x += 8) {
      if (LoadEightPixels(source + x) == 0) continue;
      for (int t = starts_[x]; t < starts_[x + 8]; ++t) target[t] = source[columns_[t].first];
    }
  } else {
    for (int t = 0; t < width_; ++t) {
      const uint8_t* first = source + columns_[t].first;
      target[t] = *std::max_element(first, first + columns_[t].count);
    }
  }
}

void StripScaler::Scale(const uint8_t* screen, std::vector<uint8_t>& image) const {
  image.resize(size_t(width_) * height_);
  const uint8_t* strip = screen + kStripTop * pc::kScreenWidth;
  std::array<uint8_t, pc::kScreenWidth> merged;  // the highest of several screen rows
  for (int r = 0; r < height_; ++r) {
    uint8_t* target = image.data() + size_t(r) * width_;
    if (r > 0 && rows_[r] == rows_[r - 1]) {
      std::memcpy(target, target - width_, width_);
      continue;
    }
    const uint8_t* source = strip + rows_[r].first * pc::kScreenWidth;
    if (rows_[r].count > 1) {
      std::memcpy(merged.data(), source, merged.size());
      for (int k = 1; k < rows_[r].count; ++k) {
        const uint8_t* row = source + k * pc::kScreenWidth;
        for (int x = 0; x < pc::kScreenWidth; ++x) merged[x] = std::max(merged[x], row[x]);
      }
      source = merged.data();
    }
    ScaleRow(source, target);
  }
}
