#include "host/headless/video_recorder.h"

#include "host/common/frame_rgb.h"

bool VideoRecorder::AddFrame(uint32_t retrace, const pc::DisplayView& view) {
  if (ended_) return false;
  if (view.mode != pc::VideoMode::kGraphics12h) {
    Finish();
    return false;
  }
  if (frames_ == 0) {
    first_retrace_ = retrace;
    if (!writer_.Open(path_, format_, pc::kScreenWidth, pc::kScreenHeight, error_)) {
      ended_ = true;
      return false;
    }
  }
  if (!writer_.WriteFrame(RenderRgb(view), retrace - first_retrace_, error_)) {
    ended_ = true;
    return false;
  }
  ++frames_;
  return true;
}

void VideoRecorder::Finish() {
  if (ended_) return;
  ended_ = true;
  if (frames_ > 0) writer_.Close(error_);
}
