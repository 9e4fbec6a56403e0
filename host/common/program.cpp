#include "host/common/program.h"

#include "main/intro.h"
#include "pc/machine.h"

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

int RunIntro(pc::Host& host, const std::string& command_line) {
  ResetIntroGlobals();
  pc::PowerOn(host, command_line);
  return pc::Execute(&IntroMain);
}
