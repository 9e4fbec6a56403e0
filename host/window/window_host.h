// The window host: the intro in a desktop window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Opens the window and runs the intro in it, returning its exit code; returns nothing, with
// the reason in `error` (its values quoted for a message), when no window can be opened.
// `end_after_seconds` as RunIntro's (program.h).
std::optional<int> RunInWindow(const std::string& command_line, uint32_t end_after_seconds,
                               std::string& error);

// The scale ADINTRO_SCALE asked for, or the largest whole scale of 640 x 480 that fits a
// usable desktop of width x height when it is too large, with a warning that says so.
int FitScale(int scale, int width, int height, std::string& warning);
