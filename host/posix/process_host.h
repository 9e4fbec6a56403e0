// The parts of a host that run in real time on a real process: the steady clock, the
// process's standard handles (closed ones stay closed to the program, SIGPIPE and SIGXFSZ are
// ignored so that a write to a vanished reader reports EPIPE and one beyond the file-size
// limit EFBIG) and the local time of day. Window and terminal hosts derive from it and add the
// screen, the keyboard and their own way of waiting, after which the clock is always read here.
#pragma once

#include <cstdint>
#include <string>

#include "pc/host.h"

class ProcessHost : public pc::Host {
 public:
  ProcessHost();

  // The steady clock as last read, not read anew: the PC's services ask for the time hundreds
  // of times a frame, and it needs to move only while the PC waits.
  uint64_t Now() override;
  // The host's own wait, the steady clock read after it, then what the wait brought, until
  // the host says the PC's wait is over. Final, so that no host can leave the clock unread
  // after a wait, which would stand the PC's clock still.
  void WaitUntil(uint64_t deadline) final;
  int WriteStandardOutput(const uint8_t* data, size_t size) override;
  int WriteStandardError(const uint8_t* data, size_t size) override;
  bool StandardOutputIsConsole() override;
  bool StandardInputIsRedirected() override;
  int ReadStandardInput() override;
  pc::TimeOfDay LocalTime() override;

  // Nanoseconds from the last reading of the steady clock to the PC clock `clock`.
  int64_t NanosecondsUntil(uint64_t clock);
  // The PC's clock leaves out `nanoseconds` that just passed (a pause).
  void ExcludeFromClock(int64_t nanoseconds) { start_ns_ += nanoseconds; }

 protected:
  // One wait of the host's own (a sleep, a poll) that ends by `deadline` or when something
  // comes, or none when something is there already.
  virtual void Sleep(uint64_t deadline) = 0;
  // Acts on what came during the wait; true when the PC's wait is over, false to wait again.
  virtual bool OnWakeUp(uint64_t deadline) = 0;
  // The steady clock as last read.
  int64_t ClockNanoseconds() const { return now_ns_; }

 private:
  void ReadClock();

  int64_t start_ns_, now_ns_;
  std::string input_;
  size_t input_pos_ = 0;
};

// Call once at the start of main: keeps closed standard handles closed for the program
// (their numbers are taken by /dev/null so no file opened later lands on them) and ignores
// SIGPIPE and SIGXFSZ: a failed write is then an error to report, not the end of the process.
void PrepareStandardHandles();

// The local time of day now.
pc::TimeOfDay CurrentTimeOfDay();

// Writes all of data to fd; 0 or the error number.
int WriteAll(int fd, const uint8_t* data, size_t size);
