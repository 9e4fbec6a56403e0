// What dos/start.S offers the C++ of the DOS build.
#pragma once

#include <cstdint>

extern "C" {
// Set by the Ctrl-Break handler (int 1Bh), which the BIOS calls from the keyboard interrupt.
extern volatile uint8_t ctrl_break_pressed;
// Puts back the vectors that DOS does not restore and ends with int 21h AH=4Ch.
[[noreturn]] __attribute__((regparm(1))) void ExitToDos(uint8_t code);
}
