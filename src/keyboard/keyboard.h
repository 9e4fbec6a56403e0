// Keyboard input: a test for a waiting keystroke that leaves it waiting, and a read of one
// character through DOS that waits for it (extended keys come as 0, then the scan code).
#pragma once

#include <cstdint>

bool KeyPressed();
uint8_t ReadKey();
