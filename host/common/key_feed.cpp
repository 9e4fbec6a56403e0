#include "host/common/key_feed.h"

#include "pc/machine.h"

namespace {

constexpr uint8_t kCtrlC = 0x03;

}  // namespace

bool KeyFeed::Press(BiosKeystroke key, int64_t ns) {
  const bool ctrl_c = key.character == kCtrlC;
  const bool stop = ctrl_c && ctrl_c_ns_ && ns - *ctrl_c_ns_ <= kStopWithinNs;
  ctrl_c_ns_ = ctrl_c && !stop ? std::optional(ns) : std::nullopt;
  if (stop) {
    pc::RequestStop();
  } else {
    pc::KeyboardInterrupt(key.scan_code, key.character);
  }
  return stop;
}
