// Loads the intro into a freshly powered-on PC and runs it to its end on a host.
#pragma once

#include <string>
#include <vector>

#include "pc/host.h"

// Joins the arguments of the intro by single blanks, as DOS hands a program its command line.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Runs the intro once on `host` and returns its exit code.
int RunIntro(pc::Host& host, const std::string& command_line);
