#include "keyboard/keyboard.h"

#include "pc/pc.h"

// BIOS keystroke status: the zero flag is clear while a keystroke waits.
bool KeyPressed() {
  pc::Registers r;
  r.ah = 0x01;
  pc::Int16h(r);
  return !r.zf;
}

// DOS direct character input without echo and without a Ctrl-C check.
uint8_t ReadKey() {
  pc::Registers r;
  r.ah = 0x07;
  pc::Int21h(r);
  return r.al;
}
