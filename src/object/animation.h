// The main loop of the intro: colours cycled, the 50 dots moved and redrawn, the object
// morphed by one size step and the angles advanced, once per display refresh, until Esc or
// "M" is read. After "M" the credits line is drawn and one more key awaited.
#pragma once

#include <cstdint>

// The morph state: the size runs 1, 2, ..., 101, 100, ..., 0, 1, ... one step per frame.
extern uint16_t ObjectSize;
extern int16_t SizeStep;
extern uint8_t DotCounter;  // dots processed since the last size step
// The character read most recently by the loop.
extern uint8_t LastKey;

void RunAnimation();
// The drawing of one frame: the colours cycled, every dot updated with the morph timer after
// it, the angles stepped. RunAnimation then waits for the retrace and tests for a key.
void AnimateFrame();

// Zeroes all the dot object's state: points, angles, screen positions, morph state, key.
void ResetObjectGlobals();
