#include "host/common/ending_host.h"

#include <algorithm>

#include "host/common/ibm_keys.h"
#include "pc/machine.h"
#include "pc/timeline.h"

EndingHost::EndingHost(pc::Host& host, uint32_t seconds)
    : host_(host), end_(host.Now() + uint64_t(seconds) * pc::kPixelClockHz) {}

void EndingHost::WaitUntil(uint64_t deadline) {
  // Once the end has passed, a wait that could not hand the Esc in lasts as the program asked:
  // cut to the end, it would return at once and the program would spin.
  const bool before_end = host_.Now() < end_;
  host_.WaitUntil(handed_ || !before_end ? deadline : std::min(deadline, end_));
  if (!handed_ && host_.Now() >= end_) {
    const BiosKeystroke esc = KeystrokeForCharacter(0x1B);
    handed_ = pc::KeyboardInterrupt(esc.scan_code, esc.character);
  }
}
