// The X display that the test command starts for the tests that open windows
// (ADINTRO_TEST_DISPLAY), and the turns those tests take on it: one window at a time, so that
// no other test's window covers the one being photographed or takes the keyboard's focus.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

inline std::optional<std::string> TestDisplay() {
  const char* display = std::getenv("ADINTRO_TEST_DISPLAY");
  if (!display || !*display) return std::nullopt;
  return std::string(display);
}

// Holds the display for one test at a time.
class DisplayTurn {
 public:
  explicit DisplayTurn(const std::string& display) {
    std::string name = "/tmp/adintro-window-tests" + display + ".lock";
    std::replace(name.begin() + 5, name.end(), ':', '-');
    fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~DisplayTurn() {
    if (fd_ >= 0) close(fd_);
  }
  DisplayTurn(const DisplayTurn&) = delete;
  DisplayTurn& operator=(const DisplayTurn&) = delete;

 private:
  int fd_ = -1;
};

// Skips the test without a display; else holds it for the rest of the test as `display`.
#define REQUIRE_TEST_DISPLAY(display)                                                 \
  const std::optional<std::string> display = TestDisplay();                           \
  if (!display) {                                                                     \
    GTEST_SKIP() << "ADINTRO_TEST_DISPLAY is not set: no X display for window tests " \
                    "(scripts/test.sh starts one; or run Xvfb :77 and export "        \
                    "ADINTRO_TEST_DISPLAY=:77)";                                      \
  }                                                                                   \
  const DisplayTurn turn(*display)
