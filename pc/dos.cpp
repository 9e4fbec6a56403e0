// DOS, interrupt 21h: AH=07h direct character input without echo, AH=2Ch get time, AH=40h
// write to a handle (1 standard output, 2 standard error), AH=4Ch terminate, and the program
// segment prefix with the command tail. Console output first checks for Ctrl-C waiting in
// the type-ahead buffer or a pending Ctrl-Break and then ends the program with code 255.
// Left out: files, memory, every other function; error numbers are the host system's.
#include <algorithm>
#include <cstring>
#include <optional>

#include "pc/devices.h"
#include "pc/pc.h"

namespace pc {
namespace {

constexpr size_t kCommandTailMax = 126;  // DOS's limit, before the closing carriage return
constexpr int kBadHandle = 9;

uint8_t psp[256];
std::optional<uint8_t> held_scan_code;  // the second half of an extended key
bool input_exhausted;
bool ctrl_break_pending;

// AH=07h: a scan code held from an extended key comes first; then redirected standard
// input while it lasts; then the keyboard.
uint8_t DirectCharacterInput() {
  if (held_scan_code) {
    const uint8_t scan = *held_scan_code;
    held_scan_code.reset();
    return scan;
  }
  Host& host = TheHost();
  while (!input_exhausted && host.StandardInputIsRedirected()) {
    const int byte = host.ReadStandardInput();
    if (byte >= 0) return uint8_t(byte);
    if (byte == kEndOfInput) {
      input_exhausted = true;
    } else {
      WaitForRetraceOrInput();
    }
  }
  while (!KeystrokeWaiting()) WaitForRetraceOrInput();
  const Keystroke k = TakeKeystroke();
  if (k.character == 0) held_scan_code = k.scan_code;
  return k.character;
}

void CheckCtrlC() {
  if (ctrl_break_pending) throw ProgramExit{255};
  if (KeystrokeWaiting() && PeekKeystroke().character == 0x03) {
    TakeKeystroke();
    throw ProgramExit{255};
  }
}

void WriteHandle(Registers& r) {
  Host& host = TheHost();
  const uint16_t handle = r.bx(), count = r.cx();
  int error;
  if (handle == 1) {
    const bool console = host.StandardOutputIsConsole();
    if (console) CheckCtrlC();
    error = host.WriteStandardOutput(r.ds_dx, count);
    // On the console the text also lands on the screen, after the cursor.
    if (console && error == 0) {
      for (uint16_t i = 0; i < count; ++i) Teletype(r.ds_dx[i], 0x07);
    }
  } else if (handle == 2) {
    error = host.WriteStandardError(r.ds_dx, count);
  } else {
    error = kBadHandle;
  }
  r.cf = error != 0;
  r.SetAx(error ? uint16_t(error) : count);
}

}  // namespace

void ResetDos(const std::string& command_line) {
  std::memset(psp, 0, sizeof psp);
  std::string tail = command_line.empty() ? "" : " " + command_line;
  tail.resize(std::min(tail.size(), kCommandTailMax));
  psp[0x80] = uint8_t(tail.size());
  std::memcpy(psp + 0x81, tail.data(), tail.size());
  psp[0x81 + tail.size()] = 0x0D;
  held_scan_code.reset();
  input_exhausted = false;
  ctrl_break_pending = false;
}

const uint8_t* ProgramSegmentPrefix() {
  return psp;
}

void PressCtrlBreak() {
  ctrl_break_pending = true;
}

void Int21h(Registers& r) {
  BeginService();
  switch (r.ah) {
    case 0x07:
      r.al = DirectCharacterInput();
      break;
    case 0x2C: {
      const TimeOfDay t = TheHost().LocalTime();
      r.ch = t.hours, r.cl = t.minutes, r.dh = t.seconds, r.dl = t.hundredths;
      break;
    }
    case 0x40:
      WriteHandle(r);
      break;
    case 0x4C:
      throw ProgramExit{r.al};
    default:
      r.cf = true;
      break;
  }
}

}  // namespace pc
