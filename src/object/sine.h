// The sine table: angles are bytes with 256 steps to a full turn, and their sines are signed
// integers scaled by 128, so the dots are turned with integer arithmetic only.
#pragma once

#include <cstdint>

// 256 steps to a full turn; arithmetic wraps modulo 256.
using Angle = uint8_t;

// Entry k is 128 * sin(2 * pi * k / 256), rounded to the nearest integer.
extern const int16_t SineTable[256];

// 128 * sin(angle).
int16_t SinAt(Angle angle);
// -128 * cos(angle): the sine three quarters of a turn on.
int16_t NegCosAt(Angle angle);
