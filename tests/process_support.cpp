#include "process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void ReadAll(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = (out_fd >= 0) + 1;
  if (out_fd < 0) fds[0].fd = -1;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      } else {
        sinks[i]->append(buffer, size_t(n));
      }
    }
  }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, StandardOutput out) {
  int out_pipe[2] = {-1, -1}, err_pipe[2];
  if (pipe(err_pipe) != 0) return {};
  if ((out == StandardOutput::kCaptured || out == StandardOutput::kClosedPipe) &&
      pipe(out_pipe) != 0) {
    return {};
  }
  if (out == StandardOutput::kClosedPipe) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    switch (out) {
      case StandardOutput::kCaptured:
      case StandardOutput::kClosedPipe:
        dup2(out_pipe[1], 1);
        break;
      case StandardOutput::kDevFull:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
      case StandardOutput::kClosed:
        close(1);
        break;
    }
    dup2(err_pipe[1], 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  close(err_pipe[1]);
  ProcessResult result;
  ReadAll(out_pipe[0], err_pipe[0], result.standard_output, result.standard_error);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
