#include "host/web/dom_keys.h"

#include "pc/cp437.h"

namespace {

enum class Kind : uint8_t {
  kText,        // the character comes from the event's key
  kTextOrScan,  // keypad: its digit with Num Lock (a one-character key), else character 0
  kControl,     // a fixed control character (Esc, Enter, Backspace, Tab)
  kNoCharacter  // character 0 and the scan code
};

struct KeyEntry {
  std::string_view code;
  uint8_t scan;
  Kind kind;
  uint8_t character;  // for kControl
  uint8_t alt_scan;   // with Alt: character 0 and this scan code; 0 for no keystroke
};

constexpr Kind T = Kind::kText, K = Kind::kTextOrScan, C = Kind::kControl, N = Kind::kNoCharacter;

// The keys of the IBM PC keyboard by their position, and the BIOS codes they give.
constexpr KeyEntry kKeys[] = {
    {"Escape", 0x01, C, 0x1B, 0},
    {"Digit1", 0x02, T, 0, 0x78},
    {"Digit2", 0x03, T, 0, 0x79},
    {"Digit3", 0x04, T, 0, 0x7A},
    {"Digit4", 0x05, T, 0, 0x7B},
    {"Digit5", 0x06, T, 0, 0x7C},
    {"Digit6", 0x07, T, 0, 0x7D},
    {"Digit7", 0x08, T, 0, 0x7E},
    {"Digit8", 0x09, T, 0, 0x7F},
    {"Digit9", 0x0A, T, 0, 0x80},
    {"Digit0", 0x0B, T, 0, 0x81},
    {"Minus", 0x0C, T, 0, 0x82},
    {"Equal", 0x0D, T, 0, 0x83},
    {"Backspace", 0x0E, C, 0x08, 0},
    {"Tab", 0x0F, C, 0x09, 0},
    {"KeyQ", 0x10, T, 0, 0x10},
    {"KeyW", 0x11, T, 0, 0x11},
    {"KeyE", 0x12, T, 0, 0x12},
    {"KeyR", 0x13, T, 0, 0x13},
    {"KeyT", 0x14, T, 0, 0x14},
    {"KeyY", 0x15, T, 0, 0x15},
    {"KeyU", 0x16, T, 0, 0x16},
    {"KeyI", 0x17, T, 0, 0x17},
    {"KeyO", 0x18, T, 0, 0x18},
    {"KeyP", 0x19, T, 0, 0x19},
    {"BracketLeft", 0x1A, T, 0, 0},
    {"BracketRight", 0x1B, T, 0, 0},
    {"Enter", 0x1C, C, 0x0D, 0},
    {"KeyA", 0x1E, T, 0, 0x1E},
    {"KeyS", 0x1F, T, 0, 0x1F},
    {"KeyD", 0x20, T, 0, 0x20},
    {"KeyF", 0x21, T, 0, 0x21},
    {"KeyG", 0x22, T, 0, 0x22},
    {"KeyH", 0x23, T, 0, 0x23},
    {"KeyJ", 0x24, T, 0, 0x24},
    {"KeyK", 0x25, T, 0, 0x25},
    {"KeyL", 0x26, T, 0, 0x26},
    {"Semicolon", 0x27, T, 0, 0},
    {"Quote", 0x28, T, 0, 0},
    {"Backquote", 0x29, T, 0, 0},
    {"Backslash", 0x2B, T, 0, 0},  // also the key left of Enter on ISO keyboards
    {"KeyZ", 0x2C, T, 0, 0x2C},
    {"KeyX", 0x2D, T, 0, 0x2D},
    {"KeyC", 0x2E, T, 0, 0x2E},
    {"KeyV", 0x2F, T, 0, 0x2F},
    {"KeyB", 0x30, T, 0, 0x30},
    {"KeyN", 0x31, T, 0, 0x31},
    {"KeyM", 0x32, T, 0, 0x32},
    {"Comma", 0x33, T, 0, 0},
    {"Period", 0x34, T, 0, 0},
    {"Slash", 0x35, T, 0, 0},
    {"NumpadMultiply", 0x37, T, 0, 0},
    {"Space", 0x39, T, 0, 0},
    {"F1", 0x3B, N, 0, 0x68},
    {"F2", 0x3C, N, 0, 0x69},
    {"F3", 0x3D, N, 0, 0x6A},
    {"F4", 0x3E, N, 0, 0x6B},
    {"F5", 0x3F, N, 0, 0x6C},
    {"F6", 0x40, N, 0, 0x6D},
    {"F7", 0x41, N, 0, 0x6E},
    {"F8", 0x42, N, 0, 0x6F},
    {"F9", 0x43, N, 0, 0x70},
    {"F10", 0x44, N, 0, 0x71},
    {"Home", scan::kHome, N, 0, 0},
    {"ArrowUp", scan::kUp, N, 0, 0},
    {"PageUp", scan::kPgUp, N, 0, 0},
    {"ArrowLeft", scan::kLeft, N, 0, 0},
    {"ArrowRight", scan::kRight, N, 0, 0},
    {"End", scan::kEnd, N, 0, 0},
    {"ArrowDown", scan::kDown, N, 0, 0},
    {"PageDown", scan::kPgDn, N, 0, 0},
    {"Insert", scan::kIns, N, 0, 0},
    {"Delete", scan::kDel, N, 0, 0},
    {"Numpad7", scan::kHome, K, 0, 0},
    {"Numpad8", scan::kUp, K, 0, 0},
    {"Numpad9", scan::kPgUp, K, 0, 0},
    {"NumpadSubtract", 0x4A, T, 0, 0},
    {"Numpad4", scan::kLeft, K, 0, 0},
    {"Numpad5", 0x4C, T, 0, 0},
    {"Numpad6", scan::kRight, K, 0, 0},
    {"NumpadAdd", 0x4E, T, 0, 0},
    {"Numpad1", scan::kEnd, K, 0, 0},
    {"Numpad2", scan::kDown, K, 0, 0},
    {"Numpad3", scan::kPgDn, K, 0, 0},
    {"Numpad0", scan::kIns, K, 0, 0},
    {"NumpadDecimal", scan::kDel, K, 0, 0},
    {"IntlBackslash", 0x56, T, 0, 0},
    {"NumpadEnter", 0x1C, C, 0x0D, 0},
    {"NumpadDivide", 0x35, T, 0, 0},
};

const KeyEntry* FindKey(std::string_view code) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.code == code) return &entry;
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

// The letter a Ctrl combination stands for: the layout's letter, or on a layout whose letters
// are not Latin, the letter printed at that position of a US keyboard. 0 for none.
char CtrlLetter(const DomKeyDown& event) {
  const char32_t c = KeyCodePoint(event.key);
  if (c >= 'a' && c <= 'z') return char(c);
  if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
  const bool letter_position = event.code.size() == 4 && event.code.substr(0, 3) == "Key";
  return c > 0x7F && letter_position ? char(event.code[3] - 'A' + 'a') : 0;
}

DomKeyInput One(uint8_t scan, uint8_t character) {
  DomKeyInput input;
  input.keystroke = BiosKeystroke{scan, character};
  return input;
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
  const KeyEntry* entry = FindKey(event.code);
  if (!entry) return input;
  if (event.alt) return entry->alt_scan ? One(entry->alt_scan, 0) : input;
  switch (entry->kind) {
    case Kind::kControl:
      return One(entry->scan, entry->character);
    case Kind::kNoCharacter:
      return One(entry->scan, 0);
    case Kind::kText:
    case Kind::kTextOrScan: {
      if (event.ctrl) {
        const char letter = CtrlLetter(event);
        return letter ? One(entry->scan, uint8_t(letter - 'a' + 1)) : input;
      }
      if (const char32_t c = KeyCodePoint(event.key)) {
        const int character = pc::UnicodeToCp437(c);
        return character >= 0 ? One(entry->scan, uint8_t(character)) : input;
      }
      return entry->kind == Kind::kTextOrScan ? One(entry->scan, 0) : input;
    }
  }
  return input;
}

}  // namespace

DomKeyInput TranslateKeyDown(const DomKeyDown& event) {
  DomKeyInput input = Translate(event);
  input.taken |= input.keystroke || input.ctrl_break;
  return input;
}
