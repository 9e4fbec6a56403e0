// The window host's settings from the environment: ADINTRO_SCALE and ADINTRO_FULLSCREEN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

}  // namespace
