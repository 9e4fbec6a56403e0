#include "host/headless/capture_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
volatile std::sig_atomic_t stop_signal = 0;  // until taken
volatile std::sig_atomic_t stop_came = 0;    // for good: from then on nothing waits
// The handler writes a byte here, so that a poll that began before the signal ends too.
int wake_pipe[2] = {-1, -1};

void NoteStopSignal(int) {
  const int saved = errno;
  stop_signal = 1;
  stop_came = 1;
  if (wake_pipe[1] >= 0 && write(wake_pipe[1], "", 1) < 0) {
    // full: a byte is there already
  }
  errno = saved;
}

}  // namespace

CaptureSignals::CaptureSignals() {
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  action.sa_flags = SA_RESTART;  // a write in progress goes on; the run stops at a retrace
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

CaptureSignals::~CaptureSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool CaptureSignals::TakeStopRequest() {
  if (!stop_signal) return false;
  stop_signal = 0;
  return true;
}

bool WaitForFile(int fd, short events) {
  for (;;) {
    // Once a stop signal has come, only a file that is ready at once is taken; the byte the
    // handler wrote ends a poll that began just before the signal.
    pollfd waits[] = {{fd, events, 0}, {wake_pipe[0], POLLIN, 0}};
    if (poll(waits, 2, stop_came ? 0 : -1) < 0 && errno != EINTR) return true;  // its call fails
    if (waits[0].revents) return true;
    if (stop_came) return false;
  }
}
