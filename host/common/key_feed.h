// Keystrokes from a person to the PC. Each goes into the BIOS type-ahead buffer as it is,
// except a second Ctrl-C soon after the first: a person who presses Ctrl-C twice wants the
// program to end, so that one is a stop request (pc::RequestStop: the program ends at its next
// service with exit code 255, and the host puts its terminal or window back). The first
// Ctrl-C stays the intro's ordinary key, character 3, as under DOS.
//
// The two seconds are counted on the host's steady time, not on the PC's clock: they are the
// person's, and the PC's clock stands still while a terminal is too small or a page hidden,
// and on the page it is virtual time that a key reaches only at the next retrace.
#pragma once

#include <cstdint>
#include <optional>

#include "host/common/ibm_keys.h"

class KeyFeed {
 public:
  // The longest time from one Ctrl-C to the next that makes the second a stop request.
  static constexpr int64_t kStopWithinNs = 2'000'000'000;

  // Hands `key`, pressed at `ns` on the host's steady time, to the PC; returns true when it
  // was the second Ctrl-C and became a stop request instead. A Ctrl-C counts as the second
  // only when no other keystroke came between the two.
  bool Press(BiosKeystroke key, int64_t ns);

 private:
  std::optional<int64_t> ctrl_c_ns_;  // when the Ctrl-C that may be the first came
};
