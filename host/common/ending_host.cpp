#include "host/common/ending_host.h"

#include <algorithm>

#include "host/common/ibm_keys.h"
#include "pc/machine.h"
#include "pc/timeline.h"

EndingHost::EndingHost(pc::Host& host, uint32_t seconds, ClockHolds* holds)
    : host_(host), holds_(holds), end_(host.Now() + uint64_t(seconds) * pc::kPixelClockHz) {
  if (holds_) holds_->LimitHolds(end_);
}

uint64_t EndingHost::EndOnClock() {
  const uint64_t held = holds_ ? holds_->HeldClocks() : 0;
  return end_ > held ? end_ - held : 0;
}

void EndingHost::WaitUntil(uint64_t deadline) {
  // Once the end has passed, a wait that could not hand the Esc in lasts as the program asked:
  // cut to the end, it would return at once and the program would spin.
  const uint64_t end = EndOnClock();
  const bool before_end = host_.Now() < end;
  host_.WaitUntil(handed_ || !before_end ? deadline : std::min(deadline, end));
  if (!handed_ && host_.Now() >= EndOnClock()) {
    const BiosKeystroke esc = KeystrokeForCharacter(0x1B);
    handed_ = pc::KeyboardInterrupt(esc.scan_code, esc.character);
  }
}
