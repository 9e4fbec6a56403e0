#include "host/terminal/frame_output.h"

#include <poll.h>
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
    Send();
  }
  return true;
}

void FrameOutput::WriteAlways(const std::string& bytes) {
  rest_ += bytes;
  Send();
}

void FrameOutput::Drain(int timeout_ms) {
  while (!Ready()) {
    pollfd p{fd_, POLLOUT, 0};
    const int n = poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      rest_.clear();
      sent_ = 0;
      return;
    }
  }
}
