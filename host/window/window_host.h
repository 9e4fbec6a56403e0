// The window host: the intro in a desktop window.
#pragma once

#include <optional>
#include <string>

// Opens the window and runs the intro in it, returning its exit code; returns nothing, with
// the reason in `why` (its values quoted for a message), when no window can be opened.
std::optional<int> RunInWindow(const std::string& command_line, std::string& why);

// The scale ADINTRO_SCALE asked for, or the largest whole scale of 640 x 480 that fits a
// usable desktop of width x height when it is too large, with a warning that says so.
int FitScale(int scale, int width, int height, std::string& warning);
