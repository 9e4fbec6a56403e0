#include "object/shape.h"

#include <cmath>

#include "object/morph.h"
#include "video/random.h"

Point3 Points[kDotCount];

namespace {

// Each row of kinds 1 and 2 runs along one axis from a shared corner; rows 25 to 48 mirror
// rows 1 to 24 through the origin. Coordinates stay within -240..240, so nothing wraps.
void WriteRows(int16_t corner, int16_t first, int16_t spacing) {
  for (int16_t i = 1; i <= 8; ++i) {
    const int16_t a = int16_t(first + spacing * i);
    const int16_t p = corner;
    Points[i] = {a, p, p};
    Points[i + 8] = {p, a, p};
    Points[i + 16] = {p, p, a};
    Points[i + 24] = {int16_t(-a), int16_t(-p), int16_t(-p)};
    Points[i + 32] = {int16_t(-p), int16_t(-a), int16_t(-p)};
    Points[i + 40] = {int16_t(-p), int16_t(-p), int16_t(-a)};
  }
}

// Round to nearest, halves to even (the default rounding mode).
int16_t RoundToInt16(double value) {
  return int16_t(std::rint(value));
}

// The rings of kinds 3 and 4 place entry i at the angle of i radians. Its sine and cosine do
// not depend on the size, so they are computed once, before the program runs. In double
// precision every point of every size rounds to the same integer as in wider arithmetic:
// the shape tests check them all against long double. That keeps the web page free of
// software long double.
struct RingAngles {
  double sin[kDotCount], cos[kDotCount];
};
const RingAngles kRing = [] {
  RingAngles ring{};
  for (int i = 1; i < kDotCount; ++i) {
    ring.sin[i] = std::sin(double(i));
    ring.cos[i] = std::cos(double(i));
  }
  return ring;
}();

// A ring of radius c = S + 30 (8 bits) in the y-z plane, each dot at a random depth from
// -(c / 2) to c - 1 - (c / 2).
void WriteTube() {
  const uint8_t c = uint8_t(ObjectSize + 30);
  const double radius = c;
  for (int i = 1; i <= 49; ++i) {
    const uint32_t r = RandomBelow(c);
    Points[i].x = int16_t(int16_t(r) - c / 2);
    Points[i].y = RoundToInt16(radius * kRing.sin[i]);
    Points[i].z = RoundToInt16(radius * kRing.cos[i]);
  }
}

// A ring of radius 130 in the y-z plane whose depth 65 sin(2i) (S / 50 - 1) bends it into a
// saddle: one way at S = 0, flat at S = 50, the other way at S = 100.
void WriteSaddle() {
  const double bend = double(ObjectSize) / 50.0 - 1.0;
  for (int i = 1; i <= 49; ++i) {
    const double s = kRing.sin[i], c = kRing.cos[i];
    Points[i].x = RoundToInt16(s * c * 130.0 * bend);
    Points[i].y = RoundToInt16(130.0 * s);
    Points[i].z = RoundToInt16(130.0 * c);
  }
}

}  // namespace

void GenerateShape(uint8_t kind) {
  const int16_t size = int16_t(ObjectSize);
  switch (kind) {
    case 1:
      WriteRows(30, int16_t(-2 * size), 30);  // a = 30 i - 2 S
      break;
    case 2:
      WriteRows(int16_t(size - 25), size, -25);  // a = S - 25 i, corner S - 25
      break;
    case 3:
      WriteTube();
      break;
    case 4:
      WriteSaddle();
      break;
    default:
      break;
  }
}

void ResetShapeGlobals() {
  for (Point3& p : Points) p = {0, 0, 0};
}
