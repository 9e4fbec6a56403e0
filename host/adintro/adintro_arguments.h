// The command line of adintro. The intro takes its arguments as DOS passes a command line,
// so --help and --version are options only as the whole first argument, and a first
// argument -- is dropped as the end of options; anything else is the intro's.
#pragma once

#include <string>
#include <vector>

struct AdintroCommand {
  enum class Action { kPlay, kHelp, kVersion };
  Action action = Action::kPlay;
  std::string command_line;  // for kPlay: the intro's arguments joined as DOS joins them
};

AdintroCommand ReadAdintroArguments(std::vector<std::string> arguments);

// The text of --help.
std::string AdintroHelpText();
