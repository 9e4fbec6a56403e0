#include "host/terminal/frame_output.h"

#include <unistd.h>

#include <cerrno>

void FrameOutput::Send() {
  while (sent_ < rest_.size()) {
    const ssize_t n = write(fd_, rest_.data() + sent_, rest_.size() - sent_);
    if (n > 0) {
      sent_ += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      sent_ = rest_.size();  // the terminal is gone: nothing more can reach it
    }
  }
  rest_.clear();
  sent_ = 0;
  frame_end_ = 0;
  frame_begun_ = false;
}

bool FrameOutput::Ready() {
  Send();
  return !HasRest();
}

bool FrameOutput::WriteFrame(const std::string& frame) {
  if (!Ready()) return false;
  const ssize_t n = write(fd_, frame.data(), frame.size());
  if (n < 0 && errno != EAGAIN && errno != EINTR) return true;  // the terminal is gone
  const size_t written = n > 0 ? size_t(n) : 0;
  if (written < frame.size()) {
    rest_.assign(frame, written);
    frame_end_ = rest_.size();
    frame_begun_ = written > 0;
    Send();
  }
  return true;
}

void FrameOutput::WriteAlways(const std::string& bytes) {
  rest_ += bytes;
  Send();
}

std::string FrameOutput::Abandon(std::string_view frame_end) {
  std::string out;
  if (HasRest() && (sent_ > 0 || frame_begun_)) {
    out = "\x18";
    if (FrameOpen()) out += frame_end;
  }
  rest_.clear();
  sent_ = 0;
  frame_end_ = 0;
  frame_begun_ = false;
  return out;
}
