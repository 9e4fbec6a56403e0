// pc/pc.h on a real PC: each service is the instruction it names, OUT, IN or INT, with the
// registers handed over as they are, and the zero and carry flags taken back. The program
// segment prefix is the first 256 bytes of the program's own segment.
//
// Three additions to what every DOS does by itself: a Ctrl-Break ends the program at its next
// service with exit code 255 (the handler only notes it, since it runs inside the keyboard
// interrupt); a Ctrl-C waiting in the keyboard buffer when standard output is written to the
// console does the same, as MS-DOS's console output would through int 23h (DOSBox 0.74 does
// not check); and a write to standard output that DOS cuts short without an error (a full
// disk) is reported as DOS's "insufficient disk space".
#include <cstdint>

#include "dos/start.h"
#include "pc/pc.h"

extern "C" const uint8_t program_segment_prefix[256];  // offset 0, from the linker script

namespace pc {
namespace {

constexpr uint16_t kInsufficientDiskSpace = 0x27;

void CheckCtrlBreak() {
  if (ctrl_break_pressed) ExitToDos(255);
}

// INT n with AX to DX in and out; a buffer address goes in DX, DS being the program's
// segment. Some BIOSes leave BP, SI and DI changed, so they are saved here; the flags are
// stored once they are back (POP changes none).
template <uint8_t n>
void Interrupt(Registers& r) {
  constexpr uint16_t kCarry = 0x0001, kZero = 0x0040;
  uint16_t ax = r.ax(), bx = r.bx(), cx = r.cx();
  uint16_t dx = r.ds_dx ? uint16_t(reinterpret_cast<uintptr_t>(r.ds_dx)) : r.dx();
  uint16_t flags;
  asm volatile(
      "pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\tint %[n]\n\t"
      "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\tpushfw\n\tpopw %[flags]"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), [flags] "=m"(flags)
      : [n] "i"(n)
      : "memory", "cc");
  r.SetAx(ax), r.SetBx(bx), r.SetCx(cx), r.SetDx(dx);
  r.zf = flags & kZero, r.cf = flags & kCarry;
}

// IOCTL AX=4400h: the device information word of a handle; bit 7 a device, bit 1 the
// console's output.
bool IsConsoleOutput(uint16_t handle) {
  Registers r;
  r.SetAx(0x4400);
  r.SetBx(handle);
  Interrupt<0x21>(r);
  return !r.cf && (r.dl & 0x82) == 0x82;
}

// A Ctrl-C waiting in the BIOS keyboard buffer is taken out of it and ends the program.
void CheckCtrlC() {
  Registers r;
  r.ah = 0x01;
  Interrupt<0x16>(r);
  if (r.zf || r.al != 0x03) return;
  r.ah = 0x00;
  Interrupt<0x16>(r);
  ExitToDos(255);
}

}  // namespace

void Out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

uint8_t In(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void Int10h(Registers& r) {
  CheckCtrlBreak();
  Interrupt<0x10>(r);
}

void Int16h(Registers& r) {
  CheckCtrlBreak();
  Interrupt<0x16>(r);
}

void Int21h(Registers& r) {
  CheckCtrlBreak();
  if (r.ah == 0x4C) ExitToDos(r.al);
  const bool write = r.ah == 0x40;
  const uint16_t count = r.cx();
  if (write && IsConsoleOutput(r.bx())) CheckCtrlC();
  Interrupt<0x21>(r);
  if (write && !r.cf && r.ax() < count) r.cf = true, r.SetAx(kInsufficientDiskSpace);
}

const uint8_t* ProgramSegmentPrefix() {
  return program_segment_prefix;
}

}  // namespace pc
