#include "host/terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TerminalDevice::~TerminalDevice() {
  if (fd_ >= 0) close(fd_);
}

bool TerminalDevice::Open(std::string& why) {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    why = std::string("/dev/tty: ") + std::strerror(errno);
    return false;
  }
  if (tcgetattr(fd_, &saved_) != 0) {
    why = std::string("/dev/tty: ") + std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

void TerminalDevice::EnterRawMode() {
  termios raw = saved_;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
}

void TerminalDevice::RestoreModes() {
  tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalDevice::SetNonBlocking(bool on) {
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

TerminalDevice::Size TerminalDevice::WindowSize() const {
  winsize w{};
  if (ioctl(fd_, TIOCGWINSZ, &w) != 0) return {};
  return {w.ws_col, w.ws_row};
}

bool TerminalDevice::InForeground() const {
  return tcgetpgrp(fd_) == getpgrp();
}

bool TerminalDevice::IsSameTerminal(int fd) const {
  struct stat a, b;
  return isatty(fd) && fstat(fd, &a) == 0 && fstat(fd_, &b) == 0 && a.st_rdev == b.st_rdev;
}
