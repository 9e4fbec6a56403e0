#include "host/window/sdl_keyboard.h"

#include "pc/cp437.h"

namespace {

enum class Kind : uint8_t {
  kText,        // the character comes from text input
  kTextOrScan,  // keypad: its digit with Num Lock, else the cursor key of the same scan code
  kControl,     // a fixed control character (Esc, Enter, Backspace, Tab)
  kNoCharacter  // character 0 and the scan code
};

struct KeyEntry {
  SDL_Scancode key;
  uint8_t scan;
  Kind kind;
  uint8_t character;  // for kControl
  uint8_t alt_scan;   // with left Alt: character 0 and this scan code; 0 for no keystroke
};

constexpr Kind T = Kind::kText, K = Kind::kTextOrScan, C = Kind::kControl, N = Kind::kNoCharacter;

// The keys of the IBM PC keyboard by their position, and the BIOS codes they give.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, C, 0x1B, 0},
    {SDL_SCANCODE_1, 0x02, T, 0, 0x78},
    {SDL_SCANCODE_2, 0x03, T, 0, 0x79},
    {SDL_SCANCODE_3, 0x04, T, 0, 0x7A},
    {SDL_SCANCODE_4, 0x05, T, 0, 0x7B},
    {SDL_SCANCODE_5, 0x06, T, 0, 0x7C},
    {SDL_SCANCODE_6, 0x07, T, 0, 0x7D},
    {SDL_SCANCODE_7, 0x08, T, 0, 0x7E},
    {SDL_SCANCODE_8, 0x09, T, 0, 0x7F},
    {SDL_SCANCODE_9, 0x0A, T, 0, 0x80},
    {SDL_SCANCODE_0, 0x0B, T, 0, 0x81},
    {SDL_SCANCODE_MINUS, 0x0C, T, 0, 0x82},
    {SDL_SCANCODE_EQUALS, 0x0D, T, 0, 0x83},
    {SDL_SCANCODE_BACKSPACE, 0x0E, C, 0x08, 0},
    {SDL_SCANCODE_TAB, 0x0F, C, 0x09, 0},
    {SDL_SCANCODE_Q, 0x10, T, 0, 0x10},
    {SDL_SCANCODE_W, 0x11, T, 0, 0x11},
    {SDL_SCANCODE_E, 0x12, T, 0, 0x12},
    {SDL_SCANCODE_R, 0x13, T, 0, 0x13},
    {SDL_SCANCODE_T, 0x14, T, 0, 0x14},
    {SDL_SCANCODE_Y, 0x15, T, 0, 0x15},
    {SDL_SCANCODE_U, 0x16, T, 0, 0x16},
    {SDL_SCANCODE_I, 0x17, T, 0, 0x17},
    {SDL_SCANCODE_O, 0x18, T, 0, 0x18},
    {SDL_SCANCODE_P, 0x19, T, 0, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, T, 0, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, T, 0, 0},
    {SDL_SCANCODE_RETURN, 0x1C, C, 0x0D, 0},
    {SDL_SCANCODE_A, 0x1E, T, 0, 0x1E},
    {SDL_SCANCODE_S, 0x1F, T, 0, 0x1F},
    {SDL_SCANCODE_D, 0x20, T, 0, 0x20},
    {SDL_SCANCODE_F, 0x21, T, 0, 0x21},
    {SDL_SCANCODE_G, 0x22, T, 0, 0x22},
    {SDL_SCANCODE_H, 0x23, T, 0, 0x23},
    {SDL_SCANCODE_J, 0x24, T, 0, 0x24},
    {SDL_SCANCODE_K, 0x25, T, 0, 0x25},
    {SDL_SCANCODE_L, 0x26, T, 0, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27, T, 0, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, T, 0, 0},
    {SDL_SCANCODE_GRAVE, 0x29, T, 0, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, T, 0, 0},
    {SDL_SCANCODE_NONUSHASH, 0x2B, T, 0, 0},
    {SDL_SCANCODE_Z, 0x2C, T, 0, 0x2C},
    {SDL_SCANCODE_X, 0x2D, T, 0, 0x2D},
    {SDL_SCANCODE_C, 0x2E, T, 0, 0x2E},
    {SDL_SCANCODE_V, 0x2F, T, 0, 0x2F},
    {SDL_SCANCODE_B, 0x30, T, 0, 0x30},
    {SDL_SCANCODE_N, 0x31, T, 0, 0x31},
    {SDL_SCANCODE_M, 0x32, T, 0, 0x32},
    {SDL_SCANCODE_COMMA, 0x33, T, 0, 0},
    {SDL_SCANCODE_PERIOD, 0x34, T, 0, 0},
    {SDL_SCANCODE_SLASH, 0x35, T, 0, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, T, 0, 0},
    {SDL_SCANCODE_SPACE, 0x39, T, 0, 0},
    {SDL_SCANCODE_F1, 0x3B, N, 0, 0x68},
    {SDL_SCANCODE_F2, 0x3C, N, 0, 0x69},
    {SDL_SCANCODE_F3, 0x3D, N, 0, 0x6A},
    {SDL_SCANCODE_F4, 0x3E, N, 0, 0x6B},
    {SDL_SCANCODE_F5, 0x3F, N, 0, 0x6C},
    {SDL_SCANCODE_F6, 0x40, N, 0, 0x6D},
    {SDL_SCANCODE_F7, 0x41, N, 0, 0x6E},
    {SDL_SCANCODE_F8, 0x42, N, 0, 0x6F},
    {SDL_SCANCODE_F9, 0x43, N, 0, 0x70},
    {SDL_SCANCODE_F10, 0x44, N, 0, 0x71},
    {SDL_SCANCODE_HOME, scan::kHome, N, 0, 0},
    {SDL_SCANCODE_UP, scan::kUp, N, 0, 0},
    {SDL_SCANCODE_PAGEUP, scan::kPgUp, N, 0, 0},
    {SDL_SCANCODE_LEFT, scan::kLeft, N, 0, 0},
    {SDL_SCANCODE_RIGHT, scan::kRight, N, 0, 0},
    {SDL_SCANCODE_END, scan::kEnd, N, 0, 0},
    {SDL_SCANCODE_DOWN, scan::kDown, N, 0, 0},
    {SDL_SCANCODE_PAGEDOWN, scan::kPgDn, N, 0, 0},
    {SDL_SCANCODE_INSERT, scan::kIns, N, 0, 0},
    {SDL_SCANCODE_DELETE, scan::kDel, N, 0, 0},
    {SDL_SCANCODE_KP_7, scan::kHome, K, 0, 0},
    {SDL_SCANCODE_KP_8, scan::kUp, K, 0, 0},
    {SDL_SCANCODE_KP_9, scan::kPgUp, K, 0, 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A, T, 0, 0},
    {SDL_SCANCODE_KP_4, scan::kLeft, K, 0, 0},
    {SDL_SCANCODE_KP_5, 0x4C, T, 0, 0},
    {SDL_SCANCODE_KP_6, scan::kRight, K, 0, 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E, T, 0, 0},
    {SDL_SCANCODE_KP_1, scan::kEnd, K, 0, 0},
    {SDL_SCANCODE_KP_2, scan::kDown, K, 0, 0},
    {SDL_SCANCODE_KP_3, scan::kPgDn, K, 0, 0},
    {SDL_SCANCODE_KP_0, scan::kIns, K, 0, 0},
    {SDL_SCANCODE_KP_PERIOD, scan::kDel, K, 0, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, T, 0, 0},
    {SDL_SCANCODE_KP_ENTER, 0x1C, C, 0x0D, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, T, 0, 0},
};

const KeyEntry* FindKey(SDL_Scancode key) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The letter a Ctrl combination stands for: the layout's letter, or on a layout whose letters
// are not Latin, the letter printed at that position of a US keyboard. 0 for none.
char CtrlLetter(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return char(key.sym);
  if (key.sym > 0x7F && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return char('a' + (key.scancode - SDL_SCANCODE_A));
  }
  return 0;
}

KeyInput One(uint8_t scan, uint8_t character) {
  KeyInput input;
  input.keystrokes.push_back({scan, character});
  return input;
}

}  // namespace

KeyInput KeyTranslator::KeyDown(const SDL_Keysym& key, bool repeat) {
  pending_ = Pending::kNone;
  const bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_LALT;
  KeyInput input;
  if ((key.mod & KMOD_ALT) &&
      (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) {
    input.toggle_fullscreen = !repeat;
    return input;
  }
  if (ctrl && key.scancode == SDL_SCANCODE_PAUSE) {
    input.ctrl_break = true;
    return input;
  }
  const KeyEntry* entry = FindKey(key.scancode);
  if (!entry) return {};
  pending_ = Pending::kSwallowText;  // unless the key's character comes from its text
  if (alt) return entry->alt_scan ? One(entry->alt_scan, 0) : KeyInput{};
  switch (entry->kind) {
    case Kind::kControl:
      return One(entry->scan, entry->character);
    case Kind::kNoCharacter:
      return One(entry->scan, 0);
    case Kind::kText:
    case Kind::kTextOrScan:
      if (ctrl) {
        const char letter = CtrlLetter(key);
        return letter ? One(entry->scan, uint8_t(letter - 'a' + 1)) : KeyInput{};
      }
      pending_ = entry->kind == Kind::kText ? Pending::kText : Pending::kTextOrScan;
      pending_scan_ = entry->scan;
      return {};
  }
  return {};
}

KeyInput KeyTranslator::TextInput(std::string_view utf8) {
  KeyInput input;
  const Pending pending = pending_;
  pending_ = Pending::kNone;
  if (pending == Pending::kSwallowText) return input;
  bool first = true;
  while (!utf8.empty()) {
    char32_t code_point;
    const int length = pc::DecodeUtf8(utf8, code_point);
    if (length <= 0) break;
    utf8.remove_prefix(size_t(length));
    const int cp437 = pc::UnicodeToCp437(code_point);
    if (cp437 < 0) continue;
    if (first && pending != Pending::kNone) {
      input.keystrokes.push_back({pending_scan_, uint8_t(cp437)});
    } else {
      input.keystrokes.push_back(KeystrokeForCharacter(uint8_t(cp437)));
    }
    first = false;
  }
  return input;
}

KeyInput KeyTranslator::EndOfEvents() {
  const Pending pending = pending_;
  pending_ = Pending::kNone;
  return pending == Pending::kTextOrScan ? One(pending_scan_, 0) : KeyInput{};
}
