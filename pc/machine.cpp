// The machine as a whole: power-on, running a program to its end, stop requests.
#include "pc/devices.h"

namespace pc {
namespace {

Host* host;
bool stop_requested;
int stop_exit_code;

}  // namespace

Host& TheHost() {
  return *host;
}

void CheckStop() {
  if (stop_requested) {
    stop_requested = false;
    throw ProgramExit{stop_exit_code};
  }
}

void PowerOn(Host& new_host, const std::string& command_line) {
  host = &new_host;
  stop_requested = false;
  ResetTimeline();
  ResetDac();
  ResetDisplay();
  ResetAttributeController();
  ResetKeyboard();
  ResetDos(command_line);
}

int Execute(void (*program)()) {
  try {
    program();
    return 0;
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

void RequestStop(int exit_code) {
  stop_requested = true;
  stop_exit_code = exit_code;
}

}  // namespace pc
