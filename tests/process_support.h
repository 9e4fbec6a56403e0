// Runs one of the project's programs as a child process, for tests of what a user sees.
#pragma once

#include <string>
#include <vector>

enum class StandardOutput {
  kCaptured,    // a pipe read by the test
  kDevFull,     // /dev/full: every write fails with ENOSPC
  kClosedPipe,  // a pipe whose reading end is already closed
  kClosed,      // no standard output at all
};

struct ProcessResult {
  int exit_code = -1;  // 128 + signal number when killed by a signal
  std::string standard_output, standard_error;
};

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         StandardOutput out = StandardOutput::kCaptured);
