#include "host/headless/capture_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/headless/capture_signals.h"
#include "pc/host.h"

CaptureInput::~CaptureInput() {
  if (fd_ >= 0) close(fd_);
}

bool CaptureInput::Open(const std::string& path, std::string& error) {
  // Never waits here: a FIFO is waited for as the intro reads, where a stop signal ends it.
  fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "a directory, not a file";
    return false;
  }
  return true;
}

int CaptureInput::ReadByte() {
  while (position_ == size_ && !ended_) {
    // A FIFO read before its writer came would give its end; poll waits for the writer.
    if (!WaitForFile(fd_, POLLIN)) return pc::kNoInputYet;  // the run stops at the retrace
    const ssize_t n = read(fd_, buffer_, sizeof buffer_);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    ended_ = n <= 0;
    size_ = n > 0 ? size_t(n) : 0;
    position_ = 0;
  }
  return position_ < size_ ? buffer_[position_++] : pc::kEndOfInput;
}
