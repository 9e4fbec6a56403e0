// The main loop of the intro: colours cycled, the 50 dots moved and redrawn, the object
// morphed by one size step and the angles advanced, once per display refresh, until Esc or
// "M" is read. After "M" the credits line is drawn and one more key awaited.
#pragma once

#include <cstdint>

#include "object/morph.h"

// The kind of shape the loop generates, chosen once at start-up and never changed.
extern uint8_t ShapeKind;
// The character read most recently by the loop.
extern uint8_t LastKey;

void RunAnimation();
// The drawing of one frame: the colours cycled, every dot updated with the morph timer after
// it, the angles stepped. RunAnimation then waits for the retrace and tests for a key.
void AnimateFrame();

// Zeroes all the dot object's state: points, angles, screen positions, morph state, key.
void ResetObjectGlobals();
