#include "host/terminal/strip_painter.h"

#include "host/terminal/pixel_words.h"

namespace {

// The id of the strip's kitty image, replaced in place by every new one.
constexpr uint32_t kKittyImageId = 2781;

constexpr size_t kStripStart = size_t(kStripTop) * pc::kScreenWidth;
constexpr size_t kStripPixels = size_t(kStripHeight) * pc::kScreenWidth;

void AppendMove(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

}  // namespace

GraphicsMode StripMode(GraphicsMode offered, CellPixels cell, int grid_bottom, int rows) {
  if (!cell.Known()) return GraphicsMode::kBraille;
  if (offered == GraphicsMode::kSixel && grid_bottom + 1 >= rows) return GraphicsMode::kBraille;
  return offered;
}

std::string StripImageErase(GraphicsMode mode) {
  return mode == GraphicsMode::kKitty ? KittyImageDelete(kKittyImageId) : "";
}

StripPainter::StripPainter() : kitty_(kKittyImageId) {}

void StripPainter::Set(GraphicsMode mode, CellPixels cell) {
  mode_ = mode;
  scaler_.reset();
  if (Active()) scaler_.emplace(cell);
  drawn_ = false;
}

bool StripPainter::Changed(const pc::DisplayView& view) const {
  if (!drawn_) return true;
  for (int i = 0; i < kStripRows; ++i) {
    if (view.row_generations[kStripFirstRow + i] != row_generations_[size_t(i)]) return true;
  }
  for (int i = 0; i < 16; ++i) {
    if ((used_ >> i & 1) && view.colours[size_t(i)] != colours_[size_t(i)]) return true;
  }
  return false;
}

// The strip is mostly colour 0: eight pixels at a step where they are.
void StripPainter::NoteUsedColours(const uint8_t* pixels) {
  used_ = 0;
  const uint8_t* strip = pixels + kStripStart;
  for (size_t i = 0; i < kStripPixels; i += 8) {
    if (LoadEightPixels(strip + i) == 0) {
      used_ |= 1;
      continue;
    }
    for (size_t k = i; k < i + 8; ++k) used_ |= uint16_t(1u << (strip[k] & 0x0F));
  }
}

bool StripPainter::Paint(const pc::DisplayView& view, int row, int column, std::string& out) {
  if (!Active() || !Changed(view)) return false;
  bool pixels_changed = !drawn_;
  for (int i = 0; i < kStripRows; ++i) {
    uint64_t& generation = row_generations_[size_t(i)];
    pixels_changed |= view.row_generations[kStripFirstRow + i] != generation;
    generation = view.row_generations[kStripFirstRow + i];
  }
  if (pixels_changed) {
    NoteUsedColours(view.pixels);
    scaler_->Scale(view.pixels, image_);
  }
  colours_ = view.colours;
  drawn_ = true;
  AppendMove(row, column, out);
  if (mode_ == GraphicsMode::kSixel) {
    sixel_.Append(image_.data(), scaler_->Width(), scaler_->Height(), view.colours, out);
  } else {
    kitty_.Append(image_.data(), scaler_->Width(), scaler_->Height(), view.colours, out);
  }
  return true;
}
