#include "host/common/program.h"

#include "host/common/ending_host.h"
#include "main/intro.h"
#include "pc/machine.h"

namespace {

int RunOn(pc::Host& host, const std::string& command_line) {
  ResetIntroGlobals();
  pc::PowerOn(host, command_line);
  return pc::Execute(&IntroMain);
}

}  // namespace

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += arguments[i];
  }
  return line;
}

int RunIntro(pc::Host& host, const std::string& command_line, uint32_t end_after_seconds,
             ClockHolds* holds) {
  if (end_after_seconds == 0) return RunOn(host, command_line);
  EndingHost ending(host, end_after_seconds, holds);
  return RunOn(ending, command_line);
}
