// Runs one of the project's programs as a child process, for tests of what a user sees.
#pragma once

#include <sys/types.h>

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
// `s` in single quotes for the shell (it has none itself).
std::string Quoted(const std::string& s);
// Whether the shell finds `program`.
bool Have(const std::string& program);

// The names of the entries in `dir`, sorted: a file left behind shows here.
std::vector<std::string> FileNamesIn(const std::string& dir);

// What a running child process is doing, from /proc, for tests that signal it at a chosen
// moment. True once it catches every signal of `signals`.
bool CatchesSignals(pid_t pid, const std::vector<int>& signals);
// How many files it holds open under `dir` (named or not: a file without a name shows as
// "dir/#inode (deleted)").
size_t FilesOpenIn(pid_t pid, const std::string& dir);
// True while its main thread sleeps in a wait (state S): a program on virtual time only
// does while it waits for a file.
bool IsSleeping(pid_t pid);
