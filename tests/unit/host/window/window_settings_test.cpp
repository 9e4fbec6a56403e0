// The window host's settings from the environment: ADINTRO_SCALE and ADINTRO_FULLSCREEN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/window/window_host.h"
#include "host/window/window_view.h"

namespace {

// Sets an environment variable (or removes it, for nothing) until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowSettings, ScaleIsAWholeNumberFrom1To16ElseTheLargestThatFits) {
  const struct {
    std::optional<std::string> value;
    int scale;  // 0: the largest that fits
    bool warned;
  } cases[] = {
      {std::nullopt, 0, false}, {"", 0, false},   {"1", 1, false},  {"3", 3, false},
      {"16", 16, false},        {"0", 0, true},   {"17", 0, true},  {"-2", 0, true},
      {"2x", 0, true},          {"two", 0, true}, {"2.0", 0, true},
  };
  for (const auto& c : cases) {
    const ScopedVariable scale("ADINTRO_SCALE", c.value);
    std::string warning;
    const std::string what = c.value ? "\"" + *c.value + "\"" : "unset";
    EXPECT_EQ(ReadWindowSettings(warning).scale, c.scale) << what;
    EXPECT_EQ(!warning.empty(), c.warned) << what << ": " << warning;
  }
}

TEST(WindowSettings, ABadScaleIsShownEscaped) {
  const ScopedVariable scale("ADINTRO_SCALE", "\x1b]0;pwned\a\n2");
  std::string warning;
  ReadWindowSettings(warning);
  EXPECT_EQ(warning,
            "ADINTRO_SCALE must be a whole number from 1 to 16, not \"\\x1b]0;pwned\\x07\\n2\"; "
            "using the largest scale that fits");
}

TEST(WindowSettings, FullscreenOnlyWithOne) {
  const struct {
    std::optional<std::string> value;
    bool fullscreen;
  } cases[] = {{std::nullopt, false}, {"1", true}, {"0", false}, {"yes", false}, {"", false}};
  for (const auto& c : cases) {
    const ScopedVariable fullscreen("ADINTRO_FULLSCREEN", c.value);
    std::string warning;
    EXPECT_EQ(ReadWindowSettings(warning).fullscreen, c.fullscreen) << c.value.value_or("unset");
    EXPECT_EQ(warning, "");
  }
}

TEST(WindowSettings, AScaleTooLargeForTheDesktopGivesWayToTheLargestThatFits) {
  const struct {
    int scale, width, height, used;
    const char* warning;
  } cases[] = {
      {3, 1920, 1440, 3, ""},
      {2, 1600, 1000, 2, ""},
      {3, 1600, 1000, 2, "ADINTRO_SCALE=3 is too large for the desktop (1600 x 1000); using 2"},
      {16, 1280, 1024, 2, "ADINTRO_SCALE=16 is too large for the desktop (1280 x 1024); using 2"},
      {2, 1279, 1024, 1, "ADINTRO_SCALE=2 is too large for the desktop (1279 x 1024); using 1"},
      {1, 800, 400, 1, ""},  // scale 1 stands even where it doesn't fit
      {2, 800, 400, 1, "ADINTRO_SCALE=2 is too large for the desktop (800 x 400); using 1"},
  };
  for (const auto& c : cases) {
    std::string warning;
    EXPECT_EQ(FitScale(c.scale, c.width, c.height, warning), c.used) << c.warning;
    EXPECT_EQ(warning, c.warning);
  }
}

}  // namespace
