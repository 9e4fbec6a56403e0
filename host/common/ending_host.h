// An end after a time, for hosts that serve people who may never press a key (a board's
// callers over SSH): the PC gets one Esc keystroke `seconds` after the start, as if the person
// had pressed it. An Esc cuts the fades short, ends the animation or the wait after M, and the
// intro closes as usual. The time is the PC's clock, the host's Now(), so on a virtual-time
// host the end comes at the same retrace every run; a host that holds the PC's clock still at
// times (a terminal too small to show the intro) tells how long (ClockHolds), and that time
// counts too: the end comes that many seconds after the start whatever happened meanwhile.
// Every other call goes to the host underneath unchanged.
#pragma once

#include <cstdint>

#include "pc/host.h"

// What a host that holds the PC's clock still at times offers an end after a time.
class ClockHolds {
 public:
  // The pixel clocks the PC's clock has stood still since the start.
  virtual uint64_t HeldClocks() = 0;
  // No hold lasts beyond the moment when the PC's clock plus HeldClocks() reaches `end`: from
  // then on the PC's clock runs, whether the host shows the intro or not.
  virtual void LimitHolds(uint64_t end) = 0;

 protected:
  ~ClockHolds() = default;
};

class EndingHost : public pc::Host {
 public:
  // `holds`, if any, is `host`'s.
  EndingHost(pc::Host& host, uint32_t seconds, ClockHolds* holds = nullptr);

  uint64_t Now() override { return host_.Now(); }
  // Waits no longer than to the end; there the Esc goes into the keyboard buffer. A buffer
  // that is full then gets it at a later wait, once the program has read a key.
  void WaitUntil(uint64_t deadline) override;
  void OnRetrace(uint32_t number) override { host_.OnRetrace(number); }
  void OnVideoModeSet() override { host_.OnVideoModeSet(); }
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    return host_.WriteStandardOutput(data, size);
  }
  int WriteStandardError(const uint8_t* data, size_t size) override {
    return host_.WriteStandardError(data, size);
  }
  bool StandardOutputIsConsole() override { return host_.StandardOutputIsConsole(); }
  bool StandardInputIsRedirected() override { return host_.StandardInputIsRedirected(); }
  int ReadStandardInput() override { return host_.ReadStandardInput(); }
  pc::TimeOfDay LocalTime() override { return host_.LocalTime(); }

 private:
  // The end on the PC's clock, which leaves out the time held so far.
  uint64_t EndOnClock();

  pc::Host& host_;
  ClockHolds* holds_;
  uint64_t end_;  // on the host's clock and the time it held it
  bool handed_ = false;
};
