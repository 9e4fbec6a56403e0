// The command line of adintro and the settings it reads itself. The intro takes its arguments
// as DOS passes a command line, so --help and --version are options only as the whole first
// argument, and a first argument -- is dropped as the end of options; anything else is the
// intro's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AdintroCommand {
  enum class Action { kPlay, kHelp, kVersion };
  Action action = Action::kPlay;
  std::string command_line;  // for kPlay: the intro's arguments joined as DOS joins them
};

AdintroCommand ReadAdintroArguments(std::vector<std::string> arguments);

// ADINTRO_END_AFTER's value (null when unset): the seconds after which the intro ends as if
// Esc was pressed, a whole number from 1 to 86400; unset or empty is 0, no end. False for
// another value, with the reason in `error`.
bool ReadEndAfter(const char* value, uint32_t& seconds, std::string& error);

// The text of --help.
std::string AdintroHelpText();
