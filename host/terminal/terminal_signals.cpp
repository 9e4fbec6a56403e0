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
    size_t done = 0;
    while (done < restore_length) {
      const ssize_t n = write(restore_fd, restore_bytes + done, restore_length - done);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) done += size_t(n);
    }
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

void Arm(int fd, const termios& modes, std::string_view restore) {
  armed = 0;
  restore_fd = fd;
  restore_modes = modes;
  restore_length = restore.size() < sizeof restore_bytes ? restore.size() : sizeof restore_bytes;
  std::memcpy(restore_bytes, restore.data(), restore_length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  armed = 1;
}

void Disarm() {
  armed = 0;
}

void StopProcess() {
  Handle(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  Handle(SIGTSTP, OnEvent, SA_RESTART);
}

}  // namespace terminal_signals
