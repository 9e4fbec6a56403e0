// A record of what the terminal host drew, for tests that compare a terminal's screenshot with
// the capture tool's screen of the same retrace: with ADINTRO_TEST_FRAME_LOG naming a file, a
// line "graphics MODE WxH" whenever the strip's way of drawing changes, then the retrace number
// of each frame once all its bytes were written to the terminal. Without it, nothing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/terminal_image/graphics_mode.h"

class FrameLog {
 public:
  FrameLog();
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void NoteStrip(GraphicsMode mode, CellPixels cell);
  void NoteFrame(uint32_t retrace);

 private:
  std::FILE* file_ = nullptr;
  bool noted_ = false;
  GraphicsMode mode_ = GraphicsMode::kBraille;
  CellPixels cell_;
};
