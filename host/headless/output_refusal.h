// The outputs of a command line that can't be written at all, found before the run starts so
// that nothing runs for them: a file that is the tool's own standard output or error, and an
// .mp4 video into a FIFO, a socket or a terminal.
#pragma once

#include <string>

#include "host/headless/capture_options.h"

// The first such output as one line, "--video f.mp4: a FIFO, which ...", or nothing.
std::string RefusedOutput(const CaptureOptions& options);
