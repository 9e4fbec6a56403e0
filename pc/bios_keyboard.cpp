// The BIOS keyboard: the type-ahead buffer that the keyboard interrupt fills (15 keystrokes
// of scan code and character code; a keystroke that finds it full is dropped) and interrupt
// 16h AH=00h read and AH=01h status. Left out: shift states, the extended functions 10h-12h.
#include "pc/devices.h"
#include "pc/pc.h"

namespace pc {
namespace {

constexpr int kSlots = 16;  // one slot stays free, as in the BIOS's ring
Keystroke buffer[kSlots];
int head, tail;

}  // namespace

void ResetKeyboard() {
  head = tail = 0;
}

bool KeystrokeWaiting() {
  return head != tail;
}

Keystroke PeekKeystroke() {
  return buffer[head];
}

Keystroke TakeKeystroke() {
  const Keystroke k = buffer[head];
  head = (head + 1) % kSlots;
  return k;
}

bool KeyboardInterrupt(uint8_t scan_code, uint8_t character) {
  const int next = (tail + 1) % kSlots;
  if (next == head) return false;
  buffer[tail] = {scan_code, character};
  tail = next;
  return true;
}

void Int16h(Registers& r) {
  BeginService();
  switch (r.ah) {
    case 0x00: {
      while (!KeystrokeWaiting()) WaitForRetraceOrInput();
      const Keystroke k = TakeKeystroke();
      r.ah = k.scan_code, r.al = k.character;
      break;
    }
    case 0x01:
      r.zf = !KeystrokeWaiting();
      if (!r.zf) r.ah = PeekKeystroke().scan_code, r.al = PeekKeystroke().character;
      break;
    default:
      break;
  }
}

}  // namespace pc
