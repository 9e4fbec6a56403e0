// Loads the intro into a freshly powered-on PC and runs it to its end on a host.
#pragma once

#include <string>

#include "pc/host.h"

// Joins a process's arguments (without the program name) by single blanks, as DOS hands a
// program its command line.
std::string JoinArguments(int argc, char** argv);

// Runs the intro once on `host` and returns its exit code.
int RunIntro(pc::Host& host, const std::string& command_line);
