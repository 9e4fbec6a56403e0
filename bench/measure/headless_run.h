// The capture tool's speed on virtual time: a run of kind 4 cut off after a number of
// retraces (exit code 124), optionally recording the whole of it (as a GIF, a cast, ...).
#pragma once

#include <string>
#include <vector>

#include "figures.h"

// `recording`: the option and file to record to ("--gif", "run.gif"), or empty for none.
Figures MeasureHeadless(const std::string& capture, int retraces,
                        const std::vector<std::string>& recording);
