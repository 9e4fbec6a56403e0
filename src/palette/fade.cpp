#include "palette/fade.h"

#include <cstdint>

#include "keyboard/keyboard.h"
#include "palette/cycle.h"
#include "video/video.h"

namespace {

struct Colour {
  uint8_t red, green, blue;
};

// A fade's colour for step i, 1 to 63.
using FadeRule = Colour (*)(int16_t i);

Colour FadeOut(int16_t i) {
  const uint8_t level = uint8_t(63 - i);
  return {level, level, level};
}

// Towards 21, 31, 63 / 15, 21, 63 / 31, 15, 31 for registers 1, 2 and 3.
constexpr FadeRule kFadeIn[4] = {
    nullptr,
    [](int16_t i) {
      return Colour{uint8_t(i / 3), uint8_t(i / 2), uint8_t(i)};
    },
    [](int16_t i) {
      return Colour{uint8_t(i / 4), uint8_t(i / 3), uint8_t(i)};
    },
    [](int16_t i) {
      return Colour{uint8_t(i / 2), uint8_t(i / 4), uint8_t(i / 2)};
    },
};

// Up to 63 steps, each a colour write and two retrace waits. The key test follows every step
// but the 63rd and leaves the key waiting. Returns the colour of the last step.
Colour FadeRegister(uint8_t n, FadeRule rule) {
  int16_t i = 0;
  Colour colour;
  do {
    ++i;
    colour = rule(i);
    SetDacColour(n, colour.red, colour.green, colour.blue);
    WaitRetrace();
    WaitRetrace();
  } while (i <= 62 && !KeyPressed());
  return colour;
}

}  // namespace

void FadeOutLogo() {
  for (uint8_t n = 1; n <= 3; ++n) FadeRegister(n, FadeOut);
}

void FadeInLogo() {
  for (uint8_t n = 1; n <= 3; ++n) {
    const Colour last = FadeRegister(n, kFadeIn[n]);
    RedLevel[n] = last.red;
    GreenLevel[n] = last.green;
    BlueLevel[n] = last.blue;
  }
}
