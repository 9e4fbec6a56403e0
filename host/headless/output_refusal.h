// The outputs of a command line that can't be written at all, found before the run starts so
// that nothing runs for them: a file that is the tool's own standard output or error, and an
// .mp4 video into a FIFO, a socket or a terminal.
#pragma once

#include <string>

#include "host/headless/capture_options.h"

// False when an output is refused, with the first such as one line in `error`,
// "--video f.mp4: a FIFO, which ...".
bool CheckOutputs(const CaptureOptions& options, std::string& error);
