// The morph state of the dot object: the size that GenerateShape builds the shape for, the
// direction it moves in, and the dot count that times each step. The animation loop owns and
// steps it; the shapes read the size.
#pragma once

#include <cstdint>

// The size runs 1, 2, ..., 101, 100, ..., 0, 1, ... one step per frame.
extern uint16_t ObjectSize;
extern int16_t SizeStep;
extern uint8_t DotCounter;  // dots processed since the last size step
