// adintro: plays the intro in a window when there is a desktop, else in the terminal.
// ADINTRO_HOST=window or ADINTRO_HOST=terminal forces one; ADINTRO_END_AFTER ends it after a
// time in either. --help and --version as the whole first argument print their text instead.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/adintro/adintro_arguments.h"
#include "host/common/message_quote.h"
#include "host/common/program.h"
#include "host/common/program_version.h"
#include "host/posix/process_host.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

namespace {

bool HasDesktop() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardHandles();
  const AdintroCommand command = ReadAdintroArguments({argv + 1, argv + argc});
  if (command.action != AdintroCommand::Action::kPlay) {
    const std::string text = command.action == AdintroCommand::Action::kHelp
                                 ? AdintroHelpText()
                                 : VersionText("adintro");
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string& command_line = command.command_line;
  const char* forced = std::getenv("ADINTRO_HOST");
  const std::string host = forced && *forced ? forced : "";

  if (host != "" && host != "window" && host != "terminal") {
    std::fprintf(stderr, "adintro: ADINTRO_HOST must be window or terminal, not \"%s\"\n",
                 QuoteForMessage(host).c_str());
    return 2;
  }
  uint32_t end_after = 0;
  if (std::string error; !ReadEndAfter(std::getenv("ADINTRO_END_AFTER"), end_after, error)) {
    std::fprintf(stderr, "adintro: %s\n", error.c_str());
    return 2;
  }
  if (host == "window" || (host == "" && HasDesktop())) {
    std::string error;
    if (const std::optional<int> code = RunInWindow(command_line, end_after, error)) return *code;
    if (host == "window") {
      std::fprintf(stderr, "adintro: cannot open a window: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "adintro: cannot open a window: %s; playing in the terminal\n",
                 error.c_str());
  }
  return RunInTerminal(command_line, end_after);
}
