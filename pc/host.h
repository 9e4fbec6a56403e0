// What the emulated PC needs from the host that runs it: a clock and a way to wait, a place
// to show frames, the process's standard handles and the time of day. The PC never sleeps or
// blocks by itself; every wait goes through WaitUntil.
//
// A whole host on virtual time, which presses Esc once the animation has run a while
// (tests/unit/pc/minimal_host_test.cpp builds and runs it as it stands here):
//
//   class MinimalHost : public pc::Host {
//    public:
//     uint64_t Now() override { return clock_; }
//     void WaitUntil(uint64_t deadline) override { clock_ = deadline; }  // time only jumps
//     void OnRetrace(uint32_t number) override {
//       if (number == 900) pc::KeyboardInterrupt(0x01, 0x1B);  // Esc: scan code, character
//       // pc::Display() is the frame as it stands: show it here.
//     }
//     int WriteStandardOutput(const uint8_t* data, size_t size) override {
//       output.append(reinterpret_cast<const char*>(data), size);
//       return 0;
//     }
//     int WriteStandardError(const uint8_t*, size_t) override { return 0; }
//     bool StandardOutputIsConsole() override { return false; }
//     bool StandardInputIsRedirected() override { return false; }
//     int ReadStandardInput() override { return pc::kEndOfInput; }
//     pc::TimeOfDay LocalTime() override { return {12, 0, 0, 0}; }
//     std::string output;
//
//    private:
//     uint64_t clock_ = 0;
//   };
//
//   MinimalHost host;
//   const int exit_code = RunIntro(host, "4");  // host/common/program.h: power-on and run
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

struct TimeOfDay {
  uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// Results of Host::ReadStandardInput besides a byte 0..255.
constexpr int kEndOfInput = -1;  // redirected input is exhausted
constexpr int kNoInputYet = -2;  // nothing to read at the moment (an idle pipe)

class Host {
 public:
  virtual ~Host() = default;

  // The PC's time in pixel clocks (timeline.h) since the program started. A real-time host
  // reads its steady clock; a virtual-time host returns the time WaitUntil last reached.
  virtual uint64_t Now() = 0;
  // Returns once Now() >= deadline, or earlier when input has arrived. Keystrokes and stop
  // requests are handed to the PC (KeyboardInterrupt, PressCtrlBreak, RequestStop) from here.
  virtual void WaitUntil(uint64_t deadline) = 0;
  // Retrace `number` (the first is 1) has begun; the frame as it stands is Display().
  virtual void OnRetrace(uint32_t number) = 0;
  // A video mode was just set (Display().mode tells which).
  virtual void OnVideoModeSet() {}

  // The process's standard handles. Write functions return 0 or the system's error number.
  virtual int WriteStandardOutput(const uint8_t* data, size_t size) = 0;
  virtual int WriteStandardError(const uint8_t* data, size_t size) = 0;
  // True when standard output is the console the intro is shown on.
  virtual bool StandardOutputIsConsole() = 0;
  // True when standard input is redirected (a file, a pipe, /dev/null).
  virtual bool StandardInputIsRedirected() = 0;
  // The next byte of redirected standard input, kEndOfInput or kNoInputYet.
  virtual int ReadStandardInput() = 0;

  virtual TimeOfDay LocalTime() = 0;
};

}  // namespace pc
