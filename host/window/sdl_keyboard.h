// SDL's keyboard events as BIOS keystrokes. The physical key (SDL scancode) is a key of the PC
// keyboard (host/common/ibm_keys.h), which gives the scan code and what Shift, Ctrl and left
// Alt do; the character comes from SDL's text input, so the user's layout decides which
// character a key types, converted to code page 437. Right Alt is left to the layout (AltGr)
// and types what its text input says.
#pragma once

#include <SDL.h>

#include <optional>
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
  std::optional<PcKey> pending_;  // a key whose character its text input gives
  bool swallow_text_ = false;     // the key-down gave its keystroke: its text is dropped
};
