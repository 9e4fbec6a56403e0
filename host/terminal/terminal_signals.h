// Signals for the terminal host. Stop requests (SIGINT, SIGTERM, SIGHUP, SIGQUIT), resizes
// (SIGWINCH) and job control (SIGTSTP, SIGCONT) only write their number to a pipe that the
// host polls along with the terminal, and are acted on there. Crash signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) write CAN and a prepared sequence that puts the terminal back,
// set its modes back, and then take their default course.
#pragma once

#include <termios.h>

#include <string_view>

namespace terminal_signals {

// Creates the pipe and installs the handlers; false when the pipe cannot be made.
bool Install();
// The pipe's reading end, readable while a signal waits.
int Fd();
// The next signal that arrived, or 0.
int Take();

// What a crash writes to `fd` (at most 4 KiB) and the modes it sets there; Disarm forgets it.
// `frame_end` (at most 16 bytes) comes first while a frame is open (SetFrameOpen).
void Arm(int fd, const termios& modes, std::string_view restore, std::string_view frame_end);
void Disarm();
void SetFrameOpen(bool open);

// Stops the process as SIGTSTP would by default; returns once it is continued.
void StopProcess();

}  // namespace terminal_signals
