#include "host/posix/process_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/posix/steady_clock.h"
#include "pc/timeline.h"

namespace {

bool handle_closed[3];

}  // namespace

void PrepareStandardHandles() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      handle_closed[fd] = true;
      const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null_fd != fd && null_fd >= 0) {
        dup2(null_fd, fd);
        close(null_fd);
      }
    }
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

int WriteAll(int fd, const uint8_t* data, size_t size) {
  if (fd < 3 && handle_closed[fd]) return EBADF;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= size_t(n);
  }
  return 0;
}

ProcessHost::ProcessHost() : start_ns_(SteadyNanoseconds()), now_ns_(start_ns_) {}

void ProcessHost::ReadClock() {
  now_ns_ = SteadyNanoseconds();
}

void ProcessHost::WaitUntil(uint64_t deadline) {
  do {
    Sleep(deadline);
    ReadClock();
  } while (!OnWakeUp(deadline));
}

uint64_t ProcessHost::Now() {
  return pc::NanosecondsToClocks(uint64_t(now_ns_ - start_ns_));
}

int64_t ProcessHost::NanosecondsUntil(uint64_t clock) {
  return start_ns_ + int64_t(pc::ClocksToNanoseconds(clock)) - now_ns_;
}

int ProcessHost::WriteStandardOutput(const uint8_t* data, size_t size) {
  return WriteAll(1, data, size);
}

int ProcessHost::WriteStandardError(const uint8_t* data, size_t size) {
  return WriteAll(2, data, size);
}

bool ProcessHost::StandardOutputIsConsole() {
  return !handle_closed[1] && isatty(1);
}

bool ProcessHost::StandardInputIsRedirected() {
  return handle_closed[0] || !isatty(0);
}

// Reads ahead in blocks without ever blocking: an idle pipe gives kNoInputYet.
int ProcessHost::ReadStandardInput() {
  if (input_pos_ < input_.size()) return uint8_t(input_[input_pos_++]);
  if (handle_closed[0]) return pc::kEndOfInput;
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return pc::kNoInputYet;
  char block[4096];
  const ssize_t n = read(0, block, sizeof block);
  if (n < 0) return (errno == EAGAIN || errno == EINTR) ? pc::kNoInputYet : pc::kEndOfInput;
  if (n == 0) return pc::kEndOfInput;
  input_.assign(block, size_t(n));
  input_pos_ = 1;
  return uint8_t(input_[0]);
}

pc::TimeOfDay ProcessHost::LocalTime() {
  return CurrentTimeOfDay();
}

pc::TimeOfDay CurrentTimeOfDay() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return {uint8_t(local.tm_hour), uint8_t(local.tm_min), uint8_t(local.tm_sec),
          uint8_t(now.tv_nsec / 10'000'000)};
}
