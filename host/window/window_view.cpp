#include "host/window/window_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/common/message_quote.h"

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

std::unique_ptr<WindowView> WindowView::Open(const WindowSettings& settings, std::string& why) {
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
    why = SDL_GetError();
    return nullptr;
  }
  if (surface->format->BytesPerPixel != 4) {
    why = "the desktop's pixels are not 32-bit";
    return nullptr;
  }
  SDL_SetWindowMinimumSize(view->window_.get(), pc::kScreenWidth, pc::kScreenHeight);
  view->shown_.assign(size_t(pc::kScreenWidth) * pc::kScreenHeight, 0);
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
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    const pc::Rgb& c = view.colours[i];
    if (all || c != shown_colours_[i]) changed_colours |= uint16_t(1u << i);
    colours[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  shown_colours_ = view.colours;
  pixel_generation_ = view.pixel_generation;
  palette_generation_ = view.palette_generation;

  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  std::vector<SDL_Rect> rects;
  int run_start = -1;  // the first row of the run of changed rows being collected
  for (int y = 0; y <= rows_; ++y) {
    bool changed = false;
    if (y < rows_) {
      const uint8_t* row = view.pixels + y * pc::kScreenWidth;
      const int band = y / pc::kCellHeight;
      const bool indices_changed =
          pixels_changed && (all || view.row_generations[band] != row_generations_[size_t(band)]) &&
          std::memcmp(row, shown_.data() + y * pc::kScreenWidth, pc::kScreenWidth) != 0;
      if (indices_changed || (row_indices_[y] & changed_colours) != 0) {
        changed = DrawRow(surface, y, row, colours, changed_colours);
      }
    }
    if (changed && run_start < 0) run_start = y;
    if (!changed && run_start >= 0) {
      rects.push_back(
          {left_, top_ + run_start * scale_, columns_ * scale_, (y - run_start) * scale_});
      run_start = -1;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  std::copy_n(view.row_generations, pc::kGraphicsRows, row_generations_.begin());
  if (all) {
    SDL_UpdateWindowSurface(window_.get());
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), int(rects.size()));
  }
  stale_ = false;
}

// Draws the pixels of row y whose index or colour changed, each as a square of scale_ x
// scale_, and notes the row as shown. The geometry is copied into locals: stores through
// `out` could otherwise alias the members.
bool WindowView::DrawRow(SDL_Surface* surface, int y, const uint8_t* row, const uint32_t* colours,
                         uint16_t changed_colours) {
  const int scale = scale_, columns = columns_, pitch = surface->pitch;
  uint8_t* shown = shown_.data() + y * pc::kScreenWidth;
  uint16_t changed[pc::kScreenWidth];
  int count = 0;
  uint16_t indices = 0;
  // Eight pixels at a time: most of the screen is background that stays as it was.
  for (int block = 0; block < pc::kScreenWidth; block += 8) {
    uint64_t now, before;
    std::memcpy(&now, row + block, 8);
    std::memcpy(&before, shown + block, 8);
    if (now == 0 && before == 0) {
      indices |= 1;
      if (!(changed_colours & 1)) continue;
    }
    for (int x = block; x < block + 8; ++x) {
      const uint8_t index = row[x] & 0x0F;
      indices |= uint16_t(1u << index);
      if ((index != shown[x] || (changed_colours >> index & 1)) && x < columns) {
        changed[count++] = uint16_t(x);
      }
      shown[x] = index;
    }
  }
  row_indices_[y] = indices;
  uint32_t lut[16];
  std::memcpy(lut, colours, sizeof lut);
  uint8_t* line = static_cast<uint8_t*>(surface->pixels) + (top_ + y * scale) * pitch + left_ * 4;
  for (int l = 0; l < scale; ++l, line += pitch) {
    uint32_t* out = reinterpret_cast<uint32_t*>(line);
    for (int i = 0; i < count; ++i) {
      const int x = changed[i];
      const uint32_t colour = lut[shown[x]];
      for (int k = 0; k < scale; ++k) out[x * scale + k] = colour;
    }
  }
  return count > 0;
}

void WindowView::ToggleFullscreen() {
  const bool fullscreen = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  stale_ = true;
}
