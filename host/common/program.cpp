#include "host/common/program.h"

#include "main/intro.h"
#include "pc/machine.h"

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += arguments[i];
  }
  return line;
}

int RunIntro(pc::Host& host, const std::string& command_line) {
  ResetIntroGlobals();
  pc::PowerOn(host, command_line);
  return pc::Execute(&IntroMain);
}
