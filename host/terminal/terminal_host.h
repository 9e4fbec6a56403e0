// The terminal host: the intro in the terminal the program runs in.
#pragma once

#include <cstdint>
#include <string>

// Runs the intro and returns its exit code; `end_after_seconds` as RunIntro's (program.h),
// the time the host pauses the intro counted.
int RunInTerminal(const std::string& command_line, uint32_t end_after_seconds);
