// Runs one of the project's programs as a child process, for tests of what a user sees.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child.h"

struct ProcessResult {
  int exit_code = -1;  // 128 + signal number when killed by a signal
  std::string standard_output, standard_error;
};

// Runs `argv` to its end with standard input on /dev/null, standard error on a pipe and
// standard output as `out` says (Handle::kPipe: read into the result).
ProcessResult RunProcess(const std::vector<std::string>& argv, Handle out = Handle::kPipe);

// The standard output of a command run by the shell.
std::string ShellOutput(const std::string& command);

// The names of the entries in `dir`, sorted: a file left behind shows here.
std::vector<std::string> FileNamesIn(const std::string& dir);
