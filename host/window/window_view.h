// The desktop window that shows mode 12h. Its surface holds the 640 x 480 colour indices at
// a whole scale (each pixel a square of scale x scale, the rest of the window black). Only
// the pixels whose index or colour changed are drawn again, and only their rows are sent to
// the display: in the animation, the picture's strokes, whose colours shift every frame, and
// the moving dots. The rows are painted by row_painter.h.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

struct WindowSettings {
  int scale = 0;  // 0: the largest that fits the usable desktop
  bool fullscreen = false;
};

// ADINTRO_SCALE=N (a whole number from 1 to 16) and ADINTRO_FULLSCREEN=1. A scale that isn't
// one is ignored and `warning` says so.
WindowSettings ReadWindowSettings(std::string& warning);

class WindowView {
 public:
  // Opens the window; nothing, with SDL's reason in `error`, when it can't.
  static std::unique_ptr<WindowView> Open(const WindowSettings& settings, std::string& error);

  // Shows the frame if it differs from the one shown, or the window needs repainting.
  void Show(const pc::DisplayView& view);
  // The window was exposed or resized: repaint it all at the next Show.
  void MarkStale() { stale_ = true; }
  void ToggleFullscreen();
  SDL_Window* window() const { return window_.get(); }

 private:
  struct Deleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  WindowView() = default;
  // Fits the picture into a new or resized surface and clears it.
  void Layout(SDL_Surface* surface);

  std::unique_ptr<SDL_Window, Deleter> window_;
  SDL_Surface* surface_ = nullptr;
  int surface_width_ = 0, surface_height_ = 0;
  int scale_ = 1, left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;  // the picture's place
  std::vector<uint8_t> shown_;                                   // the indices on screen
  std::vector<uint16_t> block_indices_;  // of each block of 16 pixels (row_painter.h)
  std::array<uint16_t, pc::kScreenHeight> row_indices_{};  // bit i: a row shows index i
  std::array<pc::Rgb, 16> shown_colours_{};
  uint64_t pixel_generation_ = 0, palette_generation_ = 0;
  std::array<uint64_t, pc::kGraphicsRows> row_generations_{};  // of the rows on screen
  std::vector<SDL_Rect> rects_;  // the runs of rows sent to the display, kept between frames
  bool stale_ = true;
};
