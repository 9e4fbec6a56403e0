/*
 * Prints the picture table through the teletype one cell at a time, ignoring stored attributes.
 */
#include "adscreen/adscreen.h"
#include "video/random.h"
#include "video/video.h"

void ShowAdScreen() {
  SeedRandom();
  for (const auto& cell : AdScreen) {
    const uint8_t colour = uint8_t(RandomBelow(3) + 1);
    const uint8_t text[2] = {1, cell[0]};
    WriteTeletype(text, colour);
  }
}
