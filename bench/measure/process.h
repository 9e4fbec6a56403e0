// Starting the program under measurement and reading what the kernel counts for it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Variables to set (a value) or to remove (none) in a child's environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// In a child after fork: applies `changes`, then executes `argv` (a program on PATH when its
// name has no slash); exits with 127 if it can't.
[[noreturn]] void ExecuteInChild(const std::vector<std::string>& argv,
                                 const EnvironmentChanges& changes);

// Starts `argv` in a session of its own (so it has no controlling terminal) with its standard
// handles on /dev/null.
pid_t StartDetached(const std::vector<std::string>& argv, const EnvironmentChanges& changes);

// The exit code, 128 + N for signal N, or none when the process has not ended within
// `timeout_s` seconds (it is then killed and reaped).
std::optional<int> WaitForExit(pid_t pid, double timeout_s);
int ExitCode(int wait_status);

// CPU time of all the process's threads so far, user and system, from their schedstat.
int64_t CpuNanoseconds(pid_t pid);
// The process's peak resident memory (VmHWM) in kilobytes; 0 when it can't be read.
int64_t PeakKilobytes(pid_t pid);

double SteadySeconds();
