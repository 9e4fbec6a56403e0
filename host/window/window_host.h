// The window host: the intro in a desktop window.
#pragma once

#include <optional>
#include <string>

// Opens the window and runs the intro in it, returning its exit code; returns nothing, with
// the reason in `why`, when no window can be opened.
std::optional<int> RunInWindow(const std::string& command_line, std::string& why);
