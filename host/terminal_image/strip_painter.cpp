#include "host/terminal_image/strip_painter.h"

#include "host/terminal_image/pixel_words.h"

namespace {

constexpr size_t kStripStart = size_t(kStripTop) * pc::kScreenWidth;
constexpr size_t kStripPixels = size_t(kStripHeight) * pc::kScreenWidth;

void AppendMove(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

}  // namespace

GraphicsMode StripMode(GraphicsMode offered, CellPixels cell, int grid_bottom, int rows) {
  const std::unique_ptr<StripProtocol> protocol = MakeStripProtocol(offered);
  if (!protocol || !cell.Known()) return GraphicsMode::kBraille;
  if (protocol->NeedsRowBelow() && grid_bottom + 1 >= rows) return GraphicsMode::kBraille;
  return offered;
}

std::string StripImageErase(GraphicsMode mode) {
  const std::unique_ptr<StripProtocol> protocol = MakeStripProtocol(mode);
  return protocol ? protocol->Erase() : "";
}

void StripPainter::Set(GraphicsMode mode, CellPixels cell) {
  protocol_ = MakeStripProtocol(mode);
  scaler_.reset();
  frames_per_image_ = 1;
  if (Active()) {
    scaler_.emplace(cell);
    const size_t pixels = size_t(scaler_->Width()) * size_t(scaler_->Height());
    frames_per_image_ = uint32_t((pixels + kPixelsEveryFrame - 1) / kPixelsEveryFrame);
  }
  drawn_ = false;
  image_stale_ = true;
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

// A frame whose strip kept its pixels is drawn again only when a colour it shows changed;
// which colours it shows is found then, once for those pixels, since while the dots turn every
// frame changes the pixels anyway.
bool StripPainter::ShownColoursChanged(const pc::DisplayView& view) {
  if (view.colours == colours_) return false;
  if (!used_known_) NoteUsedColours(view.pixels);
  used_known_ = true;
  bool changed = false;
  for (int i = 0; i < 16; ++i) {
    changed |= (used_ >> i & 1) && view.colours[size_t(i)] != colours_[size_t(i)];
  }
  colours_ = view.colours;
  return changed;
}

bool StripPainter::Paint(const pc::DisplayView& view, int row, int column, std::string& out) {
  if (!Active()) return false;
  bool pixels_changed = !drawn_;
  for (int i = 0; i < kStripRows; ++i) {
    uint64_t& generation = row_generations_[size_t(i)];
    pixels_changed |= view.row_generations[kStripFirstRow + i] != generation;
    generation = view.row_generations[kStripFirstRow + i];
  }
  if (frames_since_image_ < frames_per_image_) ++frames_since_image_;
  if (pixels_changed) {
    image_stale_ = true;
    used_known_ = false;
    colours_ = view.colours;
  } else if (!ShownColoursChanged(view) && !held_) {
    return false;
  }
  held_ = drawn_ && frames_since_image_ < frames_per_image_;
  if (held_) return false;
  if (image_stale_) scaler_->Scale(view.pixels, image_);
  image_stale_ = false;
  drawn_ = true;
  frames_since_image_ = 0;
  AppendMove(row, column, out);
  protocol_->Draw(image_.data(), scaler_->Width(), scaler_->Height(), view.colours, out);
  return true;
}
