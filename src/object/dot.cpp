/*
 * Moves one dot per UpdateDot call through erase, turn, project and draw. The helpers fix the
 * integer widths, so turning wraps at 16 bits and projection at 32. ScreenX and ScreenY carry each
 * dot's position to the next call, which needs them unchanged to erase the right pixel.
 */
#include "object/dot.h"

#include "video/video.h"

Angle AngleA, AngleB, AngleC;
const uint16_t EyeX = 0, EyeY = 0, EyeZ = 300;
uint16_t ScreenX[kDotCount];
uint16_t ScreenY[kDotCount];

namespace {

constexpr uint8_t kErase = 0;
constexpr uint8_t kDotColour = 15;

// 16-bit two's complement: a product keeps its low 16 bits, a sum wraps.
int16_t Mul16(int16_t a, int16_t b) {
  return int16_t(uint16_t(int32_t(a) * int32_t(b)));
}
int16_t Add16(int16_t a, int16_t b) {
  return int16_t(uint16_t(uint16_t(a) + uint16_t(b)));
}
int16_t Sub16(int16_t a, int16_t b) {
  return int16_t(uint16_t(uint16_t(a) - uint16_t(b)));
}

// Truncates toward zero, as signed division does; a shift would round toward minus infinity.
int16_t Div128(int16_t value) {
  return int16_t(value / 128);
}

// 32-bit two's complement for the projection.
int32_t Mul32(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) * uint32_t(b));
}
int32_t Sub32(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) - uint32_t(b));
}

// (eye_axis * Z - coordinate * EyeZ) / d / 3 + origin, the eye constants widened unsigned.
uint16_t Project(uint16_t eye_axis, int16_t coordinate, int16_t z, int32_t d, int32_t origin) {
  const int32_t numerator =
      Sub32(Mul32(int32_t(uint32_t(eye_axis)), z), Mul32(coordinate, int32_t(uint32_t(EyeZ))));
  return uint16_t(uint32_t(numerator / d / 3 + origin));
}

}  // namespace

bool InDotWindow(uint16_t x, uint16_t y) {
  return x > 0 && x < 640 && y > 335 && y < 480;
}

// Each coordinate passes through two of the three turns, so the signs of the negated cosines
// cancel. With all angles 0, u, v and w are -x, -y and -z, and the result is the point itself.
Point3 TurnPoint(const Point3& p) {
  const int16_t sa = SinAt(AngleA), na = NegCosAt(AngleA);
  const int16_t sb = SinAt(AngleB), nb = NegCosAt(AngleB);
  const int16_t sc = SinAt(AngleC), nc = NegCosAt(AngleC);
  const int16_t u = Div128(Sub16(Mul16(nb, p.x), Mul16(sb, p.z)));
  const int16_t v = Div128(Sub16(Mul16(nc, p.y), Mul16(sc, u)));
  const int16_t w = Div128(Add16(Mul16(nb, p.z), Mul16(sb, p.x)));
  const int16_t x = Div128(Add16(Mul16(nc, u), Mul16(sc, p.y)));
  const int16_t y = Div128(Add16(Mul16(na, v), Mul16(sa, w)));
  const int16_t z = Div128(Sub16(Mul16(na, w), Mul16(sa, v)));
  return {x, y, z};
}

void UpdateDot(uint8_t i) {
  if (InDotWindow(ScreenX[i], ScreenY[i])) PutDot(ScreenX[i], ScreenY[i], kErase);
  const Point3 turned = TurnPoint(Points[i]);
  // Project divides by d, so it must not be 0; a turned z below 300 keeps it negative.
  const int32_t d = Sub32(turned.z, int32_t(uint32_t(EyeZ)));
  // For x = 30 and z = 0, -9000 / -300 / 3 is 10, which lands in column 330.
  ScreenX[i] = Project(EyeX, turned.x, turned.z, d, 320);
  ScreenY[i] = Project(EyeY, turned.y, turned.z, d, 407);
  if (InDotWindow(ScreenX[i], ScreenY[i])) PutDot(ScreenX[i], ScreenY[i], kDotColour);
}

// Position 0, 0 lies outside the dot window, so the first update after a reset erases nothing.
void ResetDotGlobals() {
  AngleA = AngleB = AngleC = 0;
  for (int i = 0; i < kDotCount; ++i) ScreenX[i] = ScreenY[i] = 0;
}
