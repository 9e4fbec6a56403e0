/*
 * Maps page time to the PC's clock and holds the clock below the latest animation frame: WaitUntil
 * raises limit_ frame by frame until it covers the deadline. Arrivals are stamped by ClockAt and
 * wait in inputs_ until OnRetrace hands them on.
 */
#include "host/web/paced_host.h"

#include <algorithm>

#include "host/common/time_of_day.h"
#include "pc/machine.h"
#include "pc/timeline.h"

PacedHost::PacedHost(double start_ms, pc::TimeOfDay start_time)
    : start_ms_(start_ms), start_time_(start_time) {}

uint64_t PacedHost::ClockAt(double ms) const {
  const double ns = (ms - start_ms_ - hidden_ms_) * 1e6;
  return ns > 0 ? pc::NanosecondsToClocks(uint64_t(ns)) : 0;
}

void PacedHost::KeyArrived(double ms, BiosKeystroke key) {
  inputs_.push_back({ClockAt(ms), ms, key});
}

void PacedHost::CtrlBreakArrived(double ms) {
  inputs_.push_back({ClockAt(ms), ms, {}, true});
}

void PacedHost::Hidden(double ms) {
  if (!hidden_since_) hidden_since_ = ms;
}

void PacedHost::Shown(double ms) {
  if (!hidden_since_) return;
  hidden_ms_ += std::max(0.0, ms - *hidden_since_);
  hidden_since_.reset();
}

void PacedHost::WaitUntil(uint64_t deadline) {
  while (deadline > limit_) {
    const double ms = NextAnimationFrame();
    // Frames that come while hidden leave the limit alone, so the wait lasts until a frame after
    // Shown.
    if (!hidden_since_) limit_ = std::max(limit_, ClockAt(ms));
  }
  clock_ = std::max(clock_, deadline);
}

void PacedHost::OnRetrace(uint32_t number) {
  const uint64_t start = pc::RetraceStart(number);
  for (; inputs_taken_ < inputs_.size() && inputs_[inputs_taken_].clock <= start; ++inputs_taken_) {
    const Input& input = inputs_[inputs_taken_];
    if (input.ctrl_break) {
      pc::PressCtrlBreak();
    } else {
      keys_.Press(input.key, int64_t(input.ms * 1e6));
    }
  }
  // Retraces the limit has already passed are skipped: with the limit between retraces 7 and 8, 6
  // is not shown and 7 is.
  if (pc::RetraceStart(number + 1) > limit_) ShowRetrace(number);
}

pc::TimeOfDay PacedHost::LocalTime() {
  return TimeOfDayAfter(start_time_, clock_);
}
