// The dot object: 50 points in object space, filled for one of four shape kinds at the
// current object size. Kinds 1 and 2 are six straight rows of dots, kind 3 a ring at random
// depths, kind 4 a ring bent into a saddle by the size.
#pragma once

#include <cstdint>

constexpr int kDotCount = 50;

struct Point3 {
  int16_t x, y, z;
  bool operator==(const Point3&) const = default;
};

extern Point3 Points[kDotCount];

// Writes the points that `kind` prescribes for the current ObjectSize; any kind other than
// 1 to 4 writes nothing. Entry 0 is never written, so every shape has a dot at the origin.
void GenerateShape(uint8_t kind);

void ResetShapeGlobals();
