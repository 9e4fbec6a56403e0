#include "main/intro.h"

#include <cstring>

#include "adscreen/adscreen.h"
#include "main/argument.h"
#include "object/animation.h"
#include "palette/cycle.h"
#include "palette/fade.h"
#include "pc/pc.h"
#include "video/random.h"
#include "video/video.h"

namespace {

constexpr uint8_t kStandardOutput = 1;
constexpr uint8_t kStandardError = 2;

constexpr auto kLineEnd = MakeLengthPrefixed("\r\n");
constexpr auto kCredits = MakeLengthPrefixed("Coded by : Riri, Rezovudav\r\n");

// DOS AH=4Ch: terminate with a return code. Does not return.
[[noreturn]] void ExitProgram(uint8_t code) {
  pc::Registers r;
  r.ah = 0x4C;
  r.al = code;
  pc::Int21h(r);
  __builtin_unreachable();
}

// DOS AH=40h: write to a handle. Returns 0 or the system's error number.
uint16_t WriteHandle(uint8_t handle, const uint8_t* data, uint16_t length) {
  pc::Registers r;
  r.ah = 0x40;
  r.SetBx(handle);
  r.SetCx(length);
  r.ds_dx = data;
  pc::Int21h(r);
  return r.cf ? r.ax() : 0;
}

// Writes one line of the closing text. A refused write is reported on standard error, not
// on the output that refused it, and ends the program with the error number.
void WriteClosingLine(const uint8_t* text) {
  const uint16_t error = WriteHandle(kStandardOutput, text + 1, text[0]);
  if (error == 0) return;
  // Joined by hand rather than formatted: printf would be the web page's largest part.
  uint8_t message[160];
  uint16_t length = 0;
  const char* const parts[] = {"adintro: cannot write to standard output: ", std::strerror(error)};
  for (const char* part : parts) {
    while (*part != '\0' && length < sizeof message - 1) message[length++] = uint8_t(*part++);
  }
  message[length++] = '\n';
  WriteHandle(kStandardError, message, length);
  ExitProgram(uint8_t(error));
}

}  // namespace

void IntroMain() {
  SetGraphicsMode();
  SetDacColour(1, 63, 63, 63);
  SetDacColour(2, 63, 63, 63);
  SetDacColour(3, 63, 63, 63);
  SetDacColour(4, 0, 0, 0);
  SeedRandom();
  ShapeKind = uint8_t(RandomBelow(3) + 1);
  ShapeKindFromCommandLine(ShapeKind);
  ShowAdScreen();
  FadeOutLogo();
  FadeInLogo();
  ObjectSize = 0;
  DotCounter = 0;
  SizeStep = +1;
  RunAnimation();
  SetTextMode();
  ShowAdScreen();
  WriteClosingLine(kLineEnd.data());
  WriteClosingLine(kCredits.data());
  ExitProgram(0);
}

void ResetIntroGlobals() {
  ShapeKind = 0;
  RandomState = 0;
  ResetObjectGlobals();
  ResetPaletteGlobals();
}
