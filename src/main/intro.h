// The intro sequence: the program's entry, run once from start to exit.
#pragma once

#include <cstdint>

// The program: every stage once, in order, then the closing text and exit code 0.
void IntroMain();

// Puts every global of the intro back to zero, as a freshly loaded program has them.
void ResetIntroGlobals();
