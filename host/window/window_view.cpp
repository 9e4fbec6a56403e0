#include "host/window/window_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/common/message_quote.h"
#include "host/window/row_painter.h"

namespace {

constexpr int kMaxScale = 16;

// The largest whole scale at which 640 x 480 fits into width x height, at least 1.
int FittingScale(int width, int height) {
  return std::max(1, std::min(width / pc::kScreenWidth, height / pc::kScreenHeight));
}

}  // namespace

WindowSettings ReadWindowSettings(std::string& warning) {
  WindowSettings settings;
  if (const char* scale = std::getenv("ADINTRO_SCALE"); scale && *scale) {
    char* end;
    const long value = std::strtol(scale, &end, 10);
    if (*end == '\0' && value >= 1 && value <= kMaxScale) {
      settings.scale = int(value);
    } else {
      warning = "ADINTRO_SCALE must be a whole number from 1 to " + std::to_string(kMaxScale) +
                ", not \"" + QuoteForMessage(scale) + "\"; using the largest scale that fits";
    }
  }
  const char* fullscreen = std::getenv("ADINTRO_FULLSCREEN");
  settings.fullscreen = fullscreen && std::strcmp(fullscreen, "1") == 0;
  return settings;
}

std::unique_ptr<WindowView> WindowView::Open(const WindowSettings& settings, std::string& error) {
  int scale = settings.scale;
  if (scale == 0) {
    SDL_Rect usable{0, 0, pc::kScreenWidth, pc::kScreenHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = FittingScale(usable.w, usable.h);
  }
  std::unique_ptr<WindowView> view(new WindowView);
  view->window_.reset(SDL_CreateWindow(
      "adintro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pc::kScreenWidth * scale,
      pc::kScreenHeight * scale,
      SDL_WINDOW_RESIZABLE | (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
  SDL_Surface* surface = view->window_ ? SDL_GetWindowSurface(view->window_.get()) : nullptr;
  if (!surface) {
    error = QuoteForMessage(SDL_GetError());
    return nullptr;
  }
  if (surface->format->BytesPerPixel != 4) {
    error = "the desktop's pixels are not 32-bit";
    return nullptr;
  }
  SDL_SetWindowMinimumSize(view->window_.get(), pc::kScreenWidth, pc::kScreenHeight);
  view->shown_.assign(size_t(pc::kScreenWidth) * pc::kScreenHeight, 0);
  view->block_indices_.assign(size_t(pc::kScreenHeight) * kPaintBlocksPerRow, 1);
  view->row_indices_.fill(1);  // every row shows index 0
  view->Layout(surface);
  SDL_UpdateWindowSurface(view->window_.get());
  return view;
}

void WindowView::Layout(SDL_Surface* surface) {
  surface_ = surface;
  surface_width_ = surface->w;
  surface_height_ = surface->h;
  scale_ = FittingScale(surface->w, surface->h);
  left_ = std::max(0, (surface->w - pc::kScreenWidth * scale_) / 2);
  top_ = std::max(0, (surface->h - pc::kScreenHeight * scale_) / 2);
  columns_ = std::min(pc::kScreenWidth, (surface->w - left_) / scale_);
  rows_ = std::min(pc::kScreenHeight, (surface->h - top_) / scale_);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

void WindowView::Show(const pc::DisplayView& view) {
  if (view.mode != pc::VideoMode::kGraphics12h) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface) return;
  const bool all = stale_ || surface != surface_ || surface->w != surface_width_ ||
                   surface->h != surface_height_;
  const bool pixels_changed = all || view.pixel_generation != pixel_generation_;
  if (!pixels_changed && view.palette_generation == palette_generation_) return;
  if (all) Layout(surface);

  uint16_t changed_colours = 0;
  std::array<uint32_t, 16> pixels;
  for (int i = 0; i < 16; ++i) {
    const pc::Rgb& c = view.colours[size_t(i)];
    if (all || c != shown_colours_[size_t(i)]) changed_colours |= uint16_t(1u << i);
    pixels[size_t(i)] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  const FrameColours colours(pixels, changed_colours);
  shown_colours_ = view.colours;
  pixel_generation_ = view.pixel_generation;
  palette_generation_ = view.palette_generation;

  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  rects_.clear();
  int run_start = -1;  // the first row of the run of changed rows being collected
  for (int y = 0; y <= rows_; ++y) {
    bool changed = false;
    if (y < rows_) {
      const uint8_t* row = view.pixels + y * pc::kScreenWidth;
      uint8_t* shown = shown_.data() + y * pc::kScreenWidth;
      const int band = y / pc::kCellHeight;
      const bool indices_changed =
          pixels_changed && (all || view.row_generations[band] != row_generations_[size_t(band)]) &&
          std::memcmp(row, shown, pc::kScreenWidth) != 0;
      if (indices_changed || (row_indices_[size_t(y)] & changed_colours) != 0) {
        const PaintTarget target{static_cast<uint8_t*>(surface->pixels) +
                                     (top_ + y * scale_) * surface->pitch + left_ * 4,
                                 surface->pitch, scale_, columns_};
        const ShownRow shown_row{shown, block_indices_.data() + y * kPaintBlocksPerRow};
        const RowPaint paint = PaintRow(row, indices_changed, shown_row, colours, target);
        row_indices_[size_t(y)] = paint.indices;
        changed = paint.painted;
      }
    }
    if (changed && run_start < 0) run_start = y;
    if (!changed && run_start >= 0) {
      rects_.push_back(
          {left_, top_ + run_start * scale_, columns_ * scale_, (y - run_start) * scale_});
      run_start = -1;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  std::copy_n(view.row_generations, pc::kGraphicsRows, row_generations_.begin());
  if (all) {
    SDL_UpdateWindowSurface(window_.get());
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), int(rects_.size()));
  }
  stale_ = false;
}

void WindowView::ToggleFullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  stale_ = true;
}
