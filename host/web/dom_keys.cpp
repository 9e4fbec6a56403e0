#include "host/web/dom_keys.h"

#include "pc/cp437.h"

namespace {

struct KeyEntry {
  std::string_view code;
  PcKey key;
};

using enum PcKey;

// The keys of the IBM PC keyboard by their position.
constexpr KeyEntry kKeys[] = {
    {"Escape", kEsc},
    {"Digit1", k1},
    {"Digit2", k2},
    {"Digit3", k3},
    {"Digit4", k4},
    {"Digit5", k5},
    {"Digit6", k6},
    {"Digit7", k7},
    {"Digit8", k8},
    {"Digit9", k9},
    {"Digit0", k0},
    {"Minus", kMinus},
    {"Equal", kEquals},
    {"Backspace", kBackspace},
    {"Tab", kTab},
    {"KeyQ", kQ},
    {"KeyW", kW},
    {"KeyE", kE},
    {"KeyR", kR},
    {"KeyT", kT},
    {"KeyY", kY},
    {"KeyU", kU},
    {"KeyI", kI},
    {"KeyO", kO},
    {"KeyP", kP},
    {"BracketLeft", kLeftBracket},
    {"BracketRight", kRightBracket},
    {"Enter", kEnter},
    {"KeyA", kA},
    {"KeyS", kS},
    {"KeyD", kD},
    {"KeyF", kF},
    {"KeyG", kG},
    {"KeyH", kH},
    {"KeyJ", kJ},
    {"KeyK", kK},
    {"KeyL", kL},
    {"Semicolon", kSemicolon},
    {"Quote", kQuote},
    {"Backquote", kBackquote},
    {"Backslash", kBackslash},  // also the key left of Enter on ISO keyboards
    {"KeyZ", kZ},
    {"KeyX", kX},
    {"KeyC", kC},
    {"KeyV", kV},
    {"KeyB", kB},
    {"KeyN", kN},
    {"KeyM", kM},
    {"Comma", kComma},
    {"Period", kPeriod},
    {"Slash", kSlash},
    {"NumpadMultiply", kKeypadMultiply},
    {"Space", kSpace},
    {"F1", kF1},
    {"F2", kF2},
    {"F3", kF3},
    {"F4", kF4},
    {"F5", kF5},
    {"F6", kF6},
    {"F7", kF7},
    {"F8", kF8},
    {"F9", kF9},
    {"F10", kF10},
    {"Home", kHome},
    {"ArrowUp", kUp},
    {"PageUp", kPgUp},
    {"ArrowLeft", kLeft},
    {"ArrowRight", kRight},
    {"End", kEnd},
    {"ArrowDown", kDown},
    {"PageDown", kPgDn},
    {"Insert", kIns},
    {"Delete", kDel},
    {"Numpad7", kKeypad7},
    {"Numpad8", kKeypad8},
    {"Numpad9", kKeypad9},
    {"NumpadSubtract", kKeypadMinus},
    {"Numpad4", kKeypad4},
    {"Numpad5", kKeypad5},
    {"Numpad6", kKeypad6},
    {"NumpadAdd", kKeypadPlus},
    {"Numpad1", kKeypad1},
    {"Numpad2", kKeypad2},
    {"Numpad3", kKeypad3},
    {"Numpad0", kKeypad0},
    {"NumpadDecimal", kKeypadPeriod},
    {"IntlBackslash", kIntlBackslash},
    {"NumpadEnter", kKeypadEnter},
    {"NumpadDivide", kKeypadDivide},
};

const PcKey* FindKey(std::string_view code) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.code == code) return &entry.key;
  }
  return nullptr;
}

// The code point of a key that types one character, or 0 for a named key ("Dead",
// "ArrowLeft", "Unidentified").
char32_t KeyCodePoint(std::string_view key) {
  char32_t code_point;
  if (key.empty() || pc::DecodeUtf8(key, code_point) != int(key.size())) return 0;
  return code_point;
}

DomKeyInput Translate(const DomKeyDown& event) {
  DomKeyInput input;
  if (event.alt && (event.code == "Enter" || event.code == "NumpadEnter")) {
    input.toggle_fullscreen = !event.repeat;
    input.taken = true;
    return input;
  }
  if ((event.ctrl && event.code == "Pause") || event.key == "Cancel") {
    input.ctrl_break = true;
    return input;
  }
  const PcKey* key = FindKey(event.code);
  if (!key) return input;
  const char32_t c = KeyCodePoint(event.key);
  const PcKeyDown down = KeystrokeOfKeyDown(*key, {event.shift, event.ctrl, event.alt}, c);
  if (!down.from_layout) {
    input.keystroke = down.keystroke;
  } else if (!c) {
    input.keystroke = KeystrokeWithCharacter(*key, std::nullopt);
  } else if (const int character = pc::UnicodeToCp437(c); character >= 0) {
    input.keystroke = KeystrokeWithCharacter(*key, uint8_t(character));
  }
  return input;
}

}  // namespace

DomKeyInput TranslateKeyDown(const DomKeyDown& event) {
  DomKeyInput input = Translate(event);
  input.taken |= input.keystroke || input.ctrl_break;
  return input;
}
