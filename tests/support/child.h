// A program run as a child process by the tests and by bench/measure: in a session of its own
// or on a new pseudo-terminal that the parent plays the terminal of, with its standard handles
// on that terminal, on pipes that the parent reads or on /dev/null. A child that is still
// running when its Child goes is killed. Needs nothing but POSIX.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Variables to set (a value) or to remove (none) in the child's environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Where one of the child's standard handles goes.
enum class Handle {
  kTerminal,    // the pseudo-terminal; /dev/null when the child has none
  kNull,        // /dev/null
  kPipe,        // a pipe that the parent reads (standard output and error only)
  kFull,        // /dev/full: every write fails with ENOSPC
  kClosedPipe,  // a pipe whose reading end is closed: every write fails with EPIPE
  kClosed,      // no handle at all
};

struct ChildOptions {
  EnvironmentChanges environment;
  // A new pseudo-terminal of this size as the child's controlling terminal (in a new session).
  bool terminal = false;
  int columns = 80, rows = 24;
  // Its size in pixels as the terminal device tells it (ssh passes the caller's on); 0: none.
  int pixel_width = 0, pixel_height = 0;
  bool raw = false;  // the terminal in raw mode: the parent reads the bytes as they were written
  // A new session without a terminal: the child has no controlling terminal.
  bool new_session = false;
  Handle input = Handle::kTerminal, output = Handle::kTerminal, error = Handle::kTerminal;
};

// `fd`, or a copy of it above 2 (closed on exec) when it is a standard handle number, which
// it can be when the parent's are closed: a file that a Start body uses must be above 2, so
// that setting the child's standard handles leaves it alone.
int AboveStandardHandles(int fd);

// In a session of its own, so with no controlling terminal, and its handles on /dev/null.
ChildOptions Detached(EnvironmentChanges environment = {});

constexpr double kForever = std::numeric_limits<double>::infinity();

class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Starts `argv` (a program on PATH when its name has no slash; one that can't be executed
  // exits with 127) with no file of the parent's open but the standard handles. False when
  // no pseudo-terminal, pipe or process could be made.
  bool Start(const std::vector<std::string>& argv, const ChildOptions& options = {});
  // Runs `body` in the child once its handles and environment are set; the child exits with
  // 127 if `body` returns.
  bool Start(const std::function<void()>& body, const ChildOptions& options = {});

  pid_t Pid() const { return pid_; }
  // The parent's side of the pseudo-terminal, for its modes; -1 without one.
  int Terminal() const { return terminal_; }

  // Waits up to `timeout_ms` (-1: no limit) for the terminal or the pipes and reads what has
  // come; false once all of them are at their end (pipes closed; the terminal hung up once the
  // child has ended, which this may find out and reap).
  bool Read(int timeout_ms);
  // What the terminal, standard output and standard error have received so far.
  const std::string& Received() const { return received_[0]; }
  const std::string& Output() const { return received_[1]; }
  const std::string& Error() const { return received_[2]; }

  // Types `bytes` on the terminal, waiting for room as the program reads (up to 10 s at a time).
  void Write(std::string_view bytes);
  // The terminal's new size, as a user's resize sets it; the kernel sends SIGWINCH.
  void Resize(int columns, int rows);

  // Reads meanwhile, until the child has ended and its terminal and pipes are at their end:
  // its exit code, 128 + N when signal N ended it, or none after `timeout_s` (the child goes
  // on). `usage` gets the child's resource use.
  std::optional<int> Wait(double timeout_s = kForever, rusage* usage = nullptr);

 private:
  bool AnyOpen() const;
  void ReadTerminal();
  // Whether the child has ended, waiting for it unless `flags` has WNOHANG.
  bool Reap(int flags, rusage* usage = nullptr);

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  int terminal_ = -1;              // kept after its end, for its modes
  bool terminal_open_ = false;     // until it is at its end: hung up, and the child ended
  bool terminal_hung_up_ = false;  // no process has the child's side open now
  int output_ = -1, error_ = -1;
  std::string received_[3];
};
