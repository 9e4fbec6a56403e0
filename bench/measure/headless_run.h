// The capture tool's speed on virtual time: a run of kind 4 cut off after a number of
// retraces (exit code 124), optionally recording the whole of it as a GIF.
#pragma once

#include <string>

#include "figures.h"

// `gif`: the file to record to, or empty for none.
Figures MeasureHeadless(const std::string& capture, int retraces, const std::string& gif);
