#include "object/animation.h"

#include "keyboard/keyboard.h"
#include "object/dot.h"
#include "object/shape.h"
#include "palette/cycle.h"
#include "video/video.h"

uint8_t ShapeKind;
uint16_t ObjectSize;
int16_t SizeStep;
uint8_t DotCounter;
uint8_t LastKey;

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCreditsKey = 'M';  // also the second code of the Right arrow
constexpr uint8_t kCreditsColour = 15;
constexpr auto kCreditsLine = MakeLengthPrefixed("Intro programmed by RirI from Rezovudav");

// Steps the size after every 50th dot, turning at 101 and 0 (compared unsigned), and makes
// the shape of the new size. Every frame has 50 dots, so this fires after its last one.
void AdvanceMorph() {
  DotCounter = uint8_t(DotCounter + 1);
  if (DotCounter % kDotCount != 0) return;
  ObjectSize = uint16_t(ObjectSize + uint16_t(SizeStep));
  if (ObjectSize > 100 || ObjectSize == 0) SizeStep = int16_t(-SizeStep);
  GenerateShape(ShapeKind);
  DotCounter = 0;
}

}  // namespace

void AnimateFrame() {
  CycleColours();
  for (uint8_t i = 0; i < kDotCount; ++i) {
    UpdateDot(i);
    AdvanceMorph();
  }
  AngleA = Angle(AngleA + 1);
  AngleB = Angle(AngleB - 1);
  AngleC = Angle(AngleC + 1);
}

void RunAnimation() {
  StartColourCycle();
  do {
    AnimateFrame();
    WaitRetrace();
    if (KeyPressed()) LastKey = ReadKey();
  } while (LastKey != kEsc && LastKey != kCreditsKey);
  if (LastKey == kCreditsKey) {
    WriteTeletype(kCreditsLine.data(), kCreditsColour);
    ReadKey();
  }
}

void ResetObjectGlobals() {
  ResetShapeGlobals();
  ResetDotGlobals();
  ObjectSize = 0;
  SizeStep = 0;
  DotCounter = 0;
  LastKey = 0;
}
