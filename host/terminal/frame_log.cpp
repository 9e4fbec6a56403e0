#include "host/terminal/frame_log.h"

#include <cstdlib>

namespace {

const char* ModeName(GraphicsMode mode) {
  switch (mode) {
    case GraphicsMode::kSixel:
      return "sixel";
    case GraphicsMode::kKitty:
      return "kitty";
    case GraphicsMode::kBraille:
      break;
  }
  return "braille";
}

}  // namespace

FrameLog::FrameLog() {
  if (const char* path = std::getenv("ADINTRO_TEST_FRAME_LOG"); path && *path) {
    file_ = std::fopen(path, "w");
  }
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

void FrameLog::NoteStrip(GraphicsMode mode, CellPixels cell) {
  if (!file_ || (noted_ && mode == mode_ && cell == cell_)) return;
  noted_ = true;
  mode_ = mode;
  cell_ = cell;
  std::fprintf(file_, "graphics %s %dx%d\n", ModeName(mode), cell.width, cell.height);
  std::fflush(file_);
}

void FrameLog::NoteFrame(uint32_t retrace) {
  if (!file_) return;
  std::fprintf(file_, "%u\n", retrace);
  std::fflush(file_);
}
