// The browser's key events as BIOS keystrokes. The physical key (the event's code) is a key of
// the PC keyboard (host/common/ibm_keys.h), which gives the scan code and what Shift, Ctrl
// and Alt do; the character comes from the layout (the event's key, one character, converted
// to code page 437), so the user's layout decides which character a key types. AltGr is left
// to the layout: the page reports it as neither Ctrl nor Alt.
#pragma once

#include <optional>
#include <string_view>

#include "host/common/ibm_keys.h"

struct DomKeyDown {
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Digit1", "ArrowLeft", "Numpad7", ...
  std::string_view key;   // KeyboardEvent.key: "a", "Q", "é", "ArrowLeft", "Dead", ...
  bool ctrl = false, alt = false;
  bool repeat = false;
  bool shift = false;
};

// What a key-down means to the PC: at most one keystroke.
struct DomKeyInput {
  std::optional<BiosKeystroke> keystroke;
  bool ctrl_break = false;         // Ctrl+Pause, or the Break key
  bool toggle_fullscreen = false;  // Alt+Enter, kept from the PC; held down, it toggles once
  bool taken = false;              // the page acts on the key, so the browser should not
  bool operator==(const DomKeyInput&) const = default;
};

DomKeyInput TranslateKeyDown(const DomKeyDown& event);
