// One dot of the object per call: its old pixel erased, its point turned by the three angles
// and projected in perspective onto the strip below the picture, and drawn there.
#pragma once

#include <cstdint>

#include "object/shape.h"
#include "object/sine.h"

extern Angle AngleA, AngleB, AngleC;

// The eye of the central projection, in the units of Points.
extern const uint16_t EyeX, EyeY, EyeZ;

// Where each dot's latest UpdateDot put it, drawn or not.
extern uint16_t ScreenX[kDotCount];
extern uint16_t ScreenY[kDotCount];

// Columns 1 to 639, rows 336 to 479; a negative coordinate, stored as a large unsigned value,
// fails.
bool InDotWindow(uint16_t x, uint16_t y);

// Points[i] turned about y by AngleB, about z by AngleC and about x by AngleA, in 16-bit
// fixed point with the scaled sines.
Point3 TurnPoint(const Point3& point);

// Erases dot i where it was drawn, turns and projects Points[i], and draws it in colour 15
// when it lands in the window.
void UpdateDot(uint8_t i);

void ResetDotGlobals();
