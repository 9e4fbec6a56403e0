#include "tests/support/child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/support/process_use.h"

namespace {

bool NeedsPipe(Handle handle) {
  return handle == Handle::kPipe || handle == Handle::kClosedPipe;
}

// A pipe for a handle that needs one; its reading end is closed at once for kClosedPipe.
bool OpenPipe(Handle handle, int fds[2]) {
  if (!NeedsPipe(handle)) return true;
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) fds[i] = AboveStandardHandles(fds[i]);
  if (handle == Handle::kClosedPipe) {
    close(fds[0]);
    fds[0] = -1;
  }
  return true;
}

int OpenAbove(const char* path, int flags) {
  return AboveStandardHandles(open(path, flags | O_CLOEXEC));
}

// In the child: standard handle `target` as `handle` says.
void SetHandle(int target, Handle handle, int terminal, int pipe_end) {
  switch (handle) {
    case Handle::kTerminal:
      dup2(terminal >= 0 ? terminal : OpenAbove("/dev/null", O_RDWR), target);
      break;
    case Handle::kNull:
      dup2(OpenAbove("/dev/null", O_RDWR), target);
      break;
    case Handle::kPipe:
    case Handle::kClosedPipe:
      dup2(pipe_end, target);
      break;
    case Handle::kFull:
      dup2(OpenAbove("/dev/full", O_WRONLY), target);
      break;
    case Handle::kClosed:
      close(target);
      break;
  }
}

int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int AboveStandardHandles(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

ChildOptions Detached(EnvironmentChanges environment) {
  ChildOptions options;
  options.environment = std::move(environment);
  options.new_session = true;
  options.input = options.output = options.error = Handle::kNull;
  return options;
}

Child::~Child() {
  if (pid_ > 0 && !exit_code_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {terminal_, output_, error_}) {
    if (fd >= 0) close(fd);
  }
}

bool Child::Start(const std::vector<std::string>& argv, const ChildOptions& options) {
  return Start(
      [&argv] {
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
      },
      options);
}

bool Child::Start(const std::function<void()>& body, const ChildOptions& options) {
  if (pid_ > 0) return false;
  std::string terminal_name;
  if (options.terminal) {
    terminal_ = AboveStandardHandles(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) return false;
    terminal_name = ptsname(terminal_);
    winsize size{};
    size.ws_col = uint16_t(options.columns);
    size.ws_row = uint16_t(options.rows);
    size.ws_xpixel = uint16_t(options.pixel_width);
    size.ws_ypixel = uint16_t(options.pixel_height);
    ioctl(terminal_, TIOCSWINSZ, &size);
    terminal_open_ = true;
  }
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (!OpenPipe(options.output, out) || !OpenPipe(options.error, err)) return false;
  pid_ = fork();
  if (pid_ == 0) {
    if (options.terminal || options.new_session) setsid();
    int tty = -1;
    if (options.terminal) {
      // The first terminal that a session leader opens becomes its controlling terminal.
      tty = OpenAbove(terminal_name.c_str(), O_RDWR);
      if (options.raw) {
        termios modes;
        tcgetattr(tty, &modes);
        cfmakeraw(&modes);
        tcsetattr(tty, TCSANOW, &modes);
      }
    }
    SetHandle(0, options.input, tty, -1);
    SetHandle(1, options.output, tty, out[1]);
    SetHandle(2, options.error, tty, err[1]);
    for (int fd : {tty, terminal_, out[0], out[1], err[0], err[1]}) {
      if (fd > 2) close(fd);
    }
    for (const auto& [name, value] : options.environment) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    body();
    _exit(127);
  }
  for (int fd : {out[1], err[1]}) {
    if (fd >= 0) close(fd);
  }
  output_ = out[0];
  error_ = err[0];
  return pid_ > 0;
}

bool Child::AnyOpen() const {
  return terminal_open_ || output_ >= 0 || error_ >= 0;
}

bool Child::Read(int timeout_ms) {
  if (!AnyOpen()) return false;
  // While no process holds the child's side open, the terminal reads as hung up; it is looked
  // at again every few milliseconds, as the child may open it (/dev/tty) later.
  const bool watch_terminal = terminal_open_ && !terminal_hung_up_;
  if (terminal_open_ && terminal_hung_up_ && (timeout_ms < 0 || timeout_ms > 10)) timeout_ms = 10;
  pollfd fds[3] = {
      {watch_terminal ? terminal_ : -1, POLLIN, 0}, {output_, POLLIN, 0}, {error_, POLLIN, 0}};
  const int ready = poll(fds, 3, timeout_ms);
  if (watch_terminal) {
    if (ready > 0 && fds[0].revents) ReadTerminal();
  } else if (terminal_open_) {
    // Only when it is still hung up or has something: a read of a reopened terminal would
    // wait for its next bytes.
    pollfd terminal{terminal_, POLLIN, 0};
    if (poll(&terminal, 1, 0) > 0) ReadTerminal();
  }
  for (int i = 1; i < 3 && ready > 0; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[65536];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      received_[i].append(buffer, size_t(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      close(fds[i].fd);
      (i == 1 ? output_ : error_) = -1;
    }
  }
  return AnyOpen();
}

void Child::ReadTerminal() {
  char buffer[65536];
  const ssize_t n = read(terminal_, buffer, sizeof buffer);
  if (n > 0) {
    received_[0].append(buffer, size_t(n));
    terminal_hung_up_ = false;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {  // EIO: no one has it open
    terminal_hung_up_ = true;
    if (Reap(WNOHANG)) terminal_open_ = false;  // the bytes written before the end were read
  }
}

bool Child::Reap(int flags, rusage* usage) {
  if (exit_code_) return true;
  int status = 0;
  const pid_t waited = wait4(pid_, &status, flags, usage);
  if (waited == pid_) {
    exit_code_ = ExitCode(status);
  } else if (waited < 0 && errno == ECHILD) {
    exit_code_ = -1;  // reaped elsewhere
  }
  return exit_code_.has_value();
}

void Child::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(terminal_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A terminal made non-blocking by its user: room comes as the program reads.
      pollfd room{terminal_, POLLOUT, 0};
      if (poll(&room, 1, 10000) == 1) continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

void Child::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = uint16_t(columns);
  size.ws_row = uint16_t(rows);
  ioctl(terminal_, TIOCSWINSZ, &size);
}

std::optional<int> Child::Wait(double timeout_s, rusage* usage) {
  if (pid_ <= 0) return std::nullopt;
  const bool forever = std::isinf(timeout_s);
  const double end = SteadySeconds() + (forever ? 0 : timeout_s);
  for (;;) {
    // With nothing to read and no limit, the wait blocks, so the end is seen at once.
    if (Reap(AnyOpen() || !forever ? WNOHANG : 0, usage) && !AnyOpen()) return exit_code_;
    const double left = forever ? 0.05 : end - SteadySeconds();
    if (left <= 0) return std::nullopt;
    const int step_ms = int(std::ceil(1000 * std::min(left, 0.05)));
    if (AnyOpen()) {
      Read(step_ms);  // the child's end closes its side, which ends the wait at once
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step_ms, 1)));
    }
  }
}
