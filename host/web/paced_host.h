// The PC's clock in the page: virtual time, as on the headless host (it moves only while the
// program waits, and the work between waits takes none), which never runs ahead of the
// browser's latest animation frame. A wait past that frame's time suspends until the next
// animation frame. So the program draws the same frame at every retrace as on the headless
// host, whatever the display's refresh rate, the page never busy-waits, and every retrace
// shown is shown at the first animation frame after it begins: the last retrace that an
// animation frame reaches is shown as it stands at that retrace. Keys enter at the first
// retrace that begins after they arrived; a second Ctrl-C soon after the first, by the page's
// time stamps, is a stop request. While the page is hidden the clock stands still.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/ibm_keys.h"
#include "host/common/key_feed.h"
#include "pc/host.h"

class PacedHost : public pc::Host {
 public:
  // `start_ms` is the page's time (milliseconds, as animation frames are stamped) at which
  // the program starts, `start_time` the time of day then; the PC's time of day runs on.
  PacedHost(double start_ms, pc::TimeOfDay start_time);

  // Input from the page's event handlers, arriving at page time `ms`.
  void KeyArrived(double ms, BiosKeystroke key);
  void CtrlBreakArrived(double ms);
  // The page was hidden or shown again at page time `ms`.
  void Hidden(double ms);
  void Shown(double ms);

  uint64_t Now() override { return clock_; }
  void WaitUntil(uint64_t deadline) override;
  void OnRetrace(uint32_t number) override;
  bool StandardInputIsRedirected() override { return false; }
  int ReadStandardInput() override { return pc::kEndOfInput; }
  pc::TimeOfDay LocalTime() override;

 protected:
  // Suspends until the browser's next animation frame and returns its time stamp (ms).
  virtual double NextAnimationFrame() = 0;
  // Shows the display as it stands (pc::Display()) at the start of retrace `number`.
  virtual void ShowRetrace(uint32_t number) = 0;

 private:
  struct Input {
    uint64_t clock;  // when it arrived, on the PC's clock
    double ms;       // and on the page's
    BiosKeystroke key;
    bool ctrl_break = false;  // Ctrl-Break instead of `key`
  };
  // The PC's clock at page time `ms`, the time spent hidden left out.
  uint64_t ClockAt(double ms) const;

  double start_ms_;
  pc::TimeOfDay start_time_;
  uint64_t clock_ = 0;
  uint64_t limit_ = 0;    // the PC's clock at the latest animation frame
  double hidden_ms_ = 0;  // time spent hidden so far
  std::optional<double> hidden_since_;
  std::vector<Input> inputs_;  // in the order they arrived
  size_t inputs_taken_ = 0;
  KeyFeed keys_;
};
