// The terminal host: the intro in the terminal the program runs in.
#pragma once

#include <string>

// Runs the intro and returns its exit code.
int RunInTerminal(const std::string& command_line);
