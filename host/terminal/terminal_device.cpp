#include "host/terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TerminalDevice::~TerminalDevice() {
  if (fd_ >= 0) close(fd_);
}

bool TerminalDevice::Open(std::string& error) {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    error = std::string("/dev/tty: ") + std::strerror(errno);
    return false;
  }
  if (tcgetattr(fd_, &saved_) != 0) {
    error = std::string("/dev/tty: ") + std::strerror(errno);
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
  modes_changed_ = true;
}

BackgroundOutputAllowed::BackgroundOutputAllowed() {
  sigset_t tty_output;
  sigemptyset(&tty_output);
  sigaddset(&tty_output, SIGTTOU);
  sigprocmask(SIG_BLOCK, &tty_output, &before_);
}

BackgroundOutputAllowed::~BackgroundOutputAllowed() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

void TerminalDevice::RestoreModes() {
  if (!modes_changed_) return;
  const BackgroundOutputAllowed allowed;
  tcsetattr(fd_, TCSANOW, &saved_);
  modes_changed_ = false;
}

void TerminalDevice::SetNonBlocking(bool on) {
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

TerminalDevice::Size TerminalDevice::WindowSize() const {
  winsize w{};
  if (ioctl(fd_, TIOCGWINSZ, &w) != 0) return {};
  return {w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel};
}

bool TerminalDevice::InForeground() const {
  return tcgetpgrp(fd_) == getpgrp();
}

// /dev/tty itself is one device node for every terminal, so its device number tells
// nothing; a terminal knows the session it is the controlling terminal of.
bool TerminalDevice::IsControllingTerminal(int fd) {
  return isatty(fd) && tcgetsid(fd) == getsid(0);
}
