// Colour cycling during the animation: every component of colour registers 1 to 4 is a level
// that moves one step per frame (register 4's every third frame) and turns back one step
// beyond each of its two bounds. Register 5 is derived from registers 3 and 4.
#pragma once

#include <cstdint>

// Indexed 1 to 4 by colour register; entry 0 is unused.
extern uint8_t RedLevel[5], GreenLevel[5], BlueLevel[5];
extern int16_t RedStep[5], GreenStep[5], BlueStep[5];
extern uint16_t CycleCounter;  // frames since register 4's levels last moved

// The steps' starting directions and a zero CycleCounter, once before the first frame.
void StartColourCycle();
// One frame: registers 1 to 5 written from the levels as they stand, then the levels moved.
void CycleColours();

void ResetPaletteGlobals();
