// An end after a time, for hosts that serve people who may never press a key (a board's
// callers over SSH): the PC gets one Esc keystroke once its clock has run `seconds` since the
// start, as if the person had pressed it. An Esc cuts the fades short, ends the animation or
// the wait after M, and the intro closes as usual. The time is the PC's clock, the host's
// Now(), so time in which a host holds the PC's clock still (a terminal too small to show the
// intro) does not count, and on a virtual-time host the end comes at the same retrace every
// run. Every other call goes to the host underneath unchanged.
#pragma once

#include <cstdint>

#include "pc/host.h"

class EndingHost : public pc::Host {
 public:
  EndingHost(pc::Host& host, uint32_t seconds);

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
  pc::Host& host_;
  uint64_t end_;  // on the host's clock
  bool handed_ = false;
};
