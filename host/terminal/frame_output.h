// Output to a terminal that must never hold up the program's timeline. The descriptor does
// not block: each frame goes out in one write, and what the terminal did not take yet is
// kept and sent first when it can take more. While some of a frame is still waiting, new
// frames are refused, so a slow terminal skips frames instead of queueing them.
#pragma once

#include <string>
#include <string_view>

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
  // True while the terminal has a frame's beginning and not yet its end.
  bool FrameOpen() const { return HasRest() && sent_ < frame_end_ && (frame_begun_ || sent_ > 0); }
  // Drops whatever is kept and returns what the terminal needs to be out of it again: CAN
  // when a sequence may have been cut off, and then `frame_end` when a frame was; else
  // nothing.
  std::string Abandon(std::string_view frame_end);

 private:
  void Send();

  int fd_;
  std::string rest_;
  size_t sent_ = 0;
  size_t frame_end_ = 0;      // rest_ up to here is the rest of a frame
  bool frame_begun_ = false;  // and the frame's first bytes were written
};
