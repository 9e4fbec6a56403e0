// SDL's keyboard events as BIOS keystrokes. The scan code comes from the physical key (SDL
// scancode -> IBM scan code, one table); the character comes from SDL's text input, so the
// user's layout decides which character a key types, converted to code page 437. Keys without
// a character give 0 and their scan code, Ctrl with a letter 1 to 26, left Alt with a letter,
// digit or function key the BIOS's Alt codes (character 0). Right Alt is left to the layout
// (AltGr) and types what its text input says.
#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "host/common/ibm_keys.h"

// What keyboard events mean to the PC.
struct KeyInput {
  std::vector<BiosKeystroke> keystrokes;
  bool ctrl_break = false;
  bool toggle_fullscreen = false;  // Alt+Enter (either Alt), kept from the PC
  bool operator==(const KeyInput&) const = default;
};

// Pairs each key-down with the text input SDL sends right after it, from the same event
// batch. Feed it every SDL_KEYDOWN and SDL_TEXTINPUT in order, and call EndOfEvents once the
// event queue is empty.
class KeyTranslator {
 public:
  KeyInput KeyDown(const SDL_Keysym& key, bool repeat);
  KeyInput TextInput(std::string_view utf8);
  // A keypad key whose text never came (Num Lock off) is its cursor key after all.
  KeyInput EndOfEvents();

 private:
  enum class Pending { kNone, kText, kTextOrScan, kSwallowText };
  Pending pending_ = Pending::kNone;
  uint8_t pending_scan_ = 0;
};
