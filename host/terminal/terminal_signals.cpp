#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace terminal_signals {
namespace {

constexpr int kEventSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int pipe_fds[2] = {-1, -1};

// Read by the crash handler; written only while `armed` is 0.
volatile sig_atomic_t armed = 0;
int restore_fd = -1;
termios restore_modes;
char restore_bytes[4096];
size_t restore_length = 0;
char frame_end_bytes[16];
size_t frame_end_length = 0;
volatile sig_atomic_t frame_open = 0;

void WriteWhole(int fd, const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += size_t(n);
  }
}

void OnEvent(int signal_number) {
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t n = write(pipe_fds[1], &byte, 1);
  errno = saved_errno;
}

void OnCrash(int signal_number) {
  if (armed) {
    armed = 0;
    const int flags = fcntl(restore_fd, F_GETFL);
    if (flags >= 0) fcntl(restore_fd, F_SETFL, flags & ~O_NONBLOCK);
    WriteWhole(restore_fd, "\x18", 1);  // CAN: out of a sequence that was cut off
    if (frame_open) WriteWhole(restore_fd, frame_end_bytes, frame_end_length);
    WriteWhole(restore_fd, restore_bytes, restore_length);
    sigset_t tty_output;  // a process in the background may set the modes too
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    sigprocmask(SIG_BLOCK, &tty_output, nullptr);
    tcsetattr(restore_fd, TCSANOW, &restore_modes);
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // acts once this handler returns
}

void Handle(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool Install() {
  if (pipe_fds[0] < 0) {
    if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  }
  for (const int s : kEventSignals) Handle(s, OnEvent, SA_RESTART);
  for (const int s : kCrashSignals) Handle(s, OnCrash, 0);
  return true;
}

int Fd() {
  return pipe_fds[0];
}

int Take() {
  unsigned char byte;
  return read(pipe_fds[0], &byte, 1) == 1 ? byte : 0;
}

void Arm(int fd, const termios& modes, std::string_view restore, std::string_view frame_end) {
  armed = 0;
  restore_fd = fd;
  restore_modes = modes;
  restore_length = restore.size() < sizeof restore_bytes ? restore.size() : sizeof restore_bytes;
  std::memcpy(restore_bytes, restore.data(), restore_length);
  frame_end_length =
      frame_end.size() < sizeof frame_end_bytes ? frame_end.size() : sizeof frame_end_bytes;
  std::memcpy(frame_end_bytes, frame_end.data(), frame_end_length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void Disarm() {
  armed = 0;
}

void SetFrameOpen(bool open) {
  frame_open = open;
}

void StopProcess() {
  Handle(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  Handle(SIGTSTP, OnEvent, SA_RESTART);
}

}  // namespace terminal_signals
