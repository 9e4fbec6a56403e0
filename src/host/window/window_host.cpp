// Stand-in until the window view exists.
#include "host/window/window_host.h"

std::optional<int> RunInWindow(const std::string&, std::string& why) {
  why = "this build has no window host";
  return std::nullopt;
}
