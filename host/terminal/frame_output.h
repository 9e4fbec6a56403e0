// Output to a terminal that must never hold up the program's timeline. The descriptor does
// not block: each frame goes out in one write, and what the terminal did not take yet is
// kept and sent first when it can take more. While some of a frame is still waiting, new
// frames are refused, so a slow terminal skips frames instead of queueing them.
#pragma once

#include <string>

class FrameOutput {
 public:
  explicit FrameOutput(int fd) : fd_(fd) {}

  // Sends what it can of the kept rest; true when nothing is kept any more.
  bool Ready();
  // Writes a frame if Ready(); false when the frame was skipped.
  bool WriteFrame(const std::string& frame);
  // Writes `bytes` after the kept rest; never skipped.
  void WriteAlways(const std::string& bytes);
  bool HasRest() const { return sent_ < rest_.size(); }
  // Sends everything kept, waiting for the terminal up to `timeout_ms` between writes; a
  // terminal that takes nothing for that long gets nothing more.
  void Drain(int timeout_ms);

 private:
  void Send();

  int fd_;
  std::string rest_;
  size_t sent_ = 0;
};
