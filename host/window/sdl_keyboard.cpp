/*
 * Turns SDL key events into BIOS keystrokes through a table from scancodes to PC keys. KeyDown
 * either settles a key at once or leaves it in pending_; TextInput then joins that key with the
 * typed character, and EndOfEvents settles a key that got no text. pending_ and swallow_text_
 * carry this from one call to the next, and each of the three methods clears what the call before
 * it left.
 */
#include "host/window/sdl_keyboard.h"

#include "pc/cp437.h"

namespace {

// Two scancodes may share a PC key, as the two for kBackslash do.
struct KeyEntry {
  SDL_Scancode scancode;
  PcKey key;
};

using enum PcKey;

// The keys of the IBM PC keyboard by their position.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, kEsc},
    {SDL_SCANCODE_1, k1},
    {SDL_SCANCODE_2, k2},
    {SDL_SCANCODE_3, k3},
    {SDL_SCANCODE_4, k4},
    {SDL_SCANCODE_5, k5},
    {SDL_SCANCODE_6, k6},
    {SDL_SCANCODE_7, k7},
    {SDL_SCANCODE_8, k8},
    {SDL_SCANCODE_9, k9},
    {SDL_SCANCODE_0, k0},
    {SDL_SCANCODE_MINUS, kMinus},
    {SDL_SCANCODE_EQUALS, kEquals},
    {SDL_SCANCODE_BACKSPACE, kBackspace},
    {SDL_SCANCODE_TAB, kTab},
    {SDL_SCANCODE_Q, kQ},
    {SDL_SCANCODE_W, kW},
    {SDL_SCANCODE_E, kE},
    {SDL_SCANCODE_R, kR},
    {SDL_SCANCODE_T, kT},
    {SDL_SCANCODE_Y, kY},
    {SDL_SCANCODE_U, kU},
    {SDL_SCANCODE_I, kI},
    {SDL_SCANCODE_O, kO},
    {SDL_SCANCODE_P, kP},
    {SDL_SCANCODE_LEFTBRACKET, kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kRightBracket},
    {SDL_SCANCODE_RETURN, kEnter},
    {SDL_SCANCODE_A, kA},
    {SDL_SCANCODE_S, kS},
    {SDL_SCANCODE_D, kD},
    {SDL_SCANCODE_F, kF},
    {SDL_SCANCODE_G, kG},
    {SDL_SCANCODE_H, kH},
    {SDL_SCANCODE_J, kJ},
    {SDL_SCANCODE_K, kK},
    {SDL_SCANCODE_L, kL},
    {SDL_SCANCODE_SEMICOLON, kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, kQuote},
    {SDL_SCANCODE_GRAVE, kBackquote},
    {SDL_SCANCODE_BACKSLASH, kBackslash},
    {SDL_SCANCODE_NONUSHASH, kBackslash},
    {SDL_SCANCODE_Z, kZ},
    {SDL_SCANCODE_X, kX},
    {SDL_SCANCODE_C, kC},
    {SDL_SCANCODE_V, kV},
    {SDL_SCANCODE_B, kB},
    {SDL_SCANCODE_N, kN},
    {SDL_SCANCODE_M, kM},
    {SDL_SCANCODE_COMMA, kComma},
    {SDL_SCANCODE_PERIOD, kPeriod},
    {SDL_SCANCODE_SLASH, kSlash},
    {SDL_SCANCODE_KP_MULTIPLY, kKeypadMultiply},
    {SDL_SCANCODE_SPACE, kSpace},
    {SDL_SCANCODE_F1, kF1},
    {SDL_SCANCODE_F2, kF2},
    {SDL_SCANCODE_F3, kF3},
    {SDL_SCANCODE_F4, kF4},
    {SDL_SCANCODE_F5, kF5},
    {SDL_SCANCODE_F6, kF6},
    {SDL_SCANCODE_F7, kF7},
    {SDL_SCANCODE_F8, kF8},
    {SDL_SCANCODE_F9, kF9},
    {SDL_SCANCODE_F10, kF10},
    {SDL_SCANCODE_HOME, kHome},
    {SDL_SCANCODE_UP, kUp},
    {SDL_SCANCODE_PAGEUP, kPgUp},
    {SDL_SCANCODE_LEFT, kLeft},
    {SDL_SCANCODE_RIGHT, kRight},
    {SDL_SCANCODE_END, kEnd},
    {SDL_SCANCODE_DOWN, kDown},
    {SDL_SCANCODE_PAGEDOWN, kPgDn},
    {SDL_SCANCODE_INSERT, kIns},
    {SDL_SCANCODE_DELETE, kDel},
    {SDL_SCANCODE_KP_7, kKeypad7},
    {SDL_SCANCODE_KP_8, kKeypad8},
    {SDL_SCANCODE_KP_9, kKeypad9},
    {SDL_SCANCODE_KP_MINUS, kKeypadMinus},
    {SDL_SCANCODE_KP_4, kKeypad4},
    {SDL_SCANCODE_KP_5, kKeypad5},
    {SDL_SCANCODE_KP_6, kKeypad6},
    {SDL_SCANCODE_KP_PLUS, kKeypadPlus},
    {SDL_SCANCODE_KP_1, kKeypad1},
    {SDL_SCANCODE_KP_2, kKeypad2},
    {SDL_SCANCODE_KP_3, kKeypad3},
    {SDL_SCANCODE_KP_0, kKeypad0},
    {SDL_SCANCODE_KP_PERIOD, kKeypadPeriod},
    {SDL_SCANCODE_NONUSBACKSLASH, kIntlBackslash},
    {SDL_SCANCODE_KP_ENTER, kKeypadEnter},
    {SDL_SCANCODE_KP_DIVIDE, kKeypadDivide},
};

// The pointer leads into the static table, so it stays valid; null means that the table has no
// such key.
const PcKey* FindKey(SDL_Scancode scancode) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.scancode == scancode) return &entry.key;
  }
  return nullptr;
}

KeyInput One(std::optional<BiosKeystroke> keystroke) {
  KeyInput input;
  if (keystroke) input.keystrokes.push_back(*keystroke);
  return input;
}

}  // namespace

KeyInput KeyTranslator::KeyDown(const SDL_Keysym& key, bool repeat) {
  pending_.reset();
  swallow_text_ = false;
  KeyInput input;
  if ((key.mod & KMOD_ALT) &&
      (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) {
    // Repeats of a held Alt+Enter do not toggle again, but they are still taken here, so no Enter
    // reaches the PC.
    input.toggle_fullscreen = !repeat;
    return input;
  }
  // Caught before the lookup, since the table has no entry for Pause and the key would be ignored
  // there.
  if ((key.mod & KMOD_CTRL) && key.scancode == SDL_SCANCODE_PAUSE) {
    input.ctrl_break = true;
    return input;
  }
  const PcKey* pc_key = FindKey(key.scancode);
  // swallow_text_ stays false for a key outside the table, so text that it types still reaches the
  // PC through TextInput.
  if (!pc_key) return {};
  // The key code of a character key is the layout's character on it.
  const HeldModifiers held{bool(key.mod & KMOD_SHIFT), bool(key.mod & KMOD_CTRL),
                           bool(key.mod & KMOD_LALT)};
  const PcKeyDown down = KeystrokeOfKeyDown(*pc_key, held, char32_t(key.sym));
  if (down.from_layout) {
    pending_ = *pc_key;
    return {};
  }
  // The press is settled without its text, which would otherwise type a second keystroke. This
  // holds too when down.keystroke is empty: the key then gives nothing.
  swallow_text_ = true;
  return One(down.keystroke);
}

KeyInput KeyTranslator::TextInput(std::string_view utf8) {
  KeyInput input;
  // Both members are copied and cleared before any return, so one text event uses up the pending
  // key or the swallowing, and the next one starts afresh.
  const std::optional<PcKey> pending = pending_;
  const bool swallow = swallow_text_;
  pending_.reset();
  swallow_text_ = false;
  if (swallow) return input;
  bool first = true;
  while (!utf8.empty()) {
    char32_t code_point;
    const int length = pc::DecodeUtf8(utf8, code_point);
    // What was decoded so far is kept. Going on with a length of 0 would loop forever, and a
    // negative one would become a huge size_t.
    if (length <= 0) break;
    utf8.remove_prefix(size_t(length));
    const int cp437 = pc::UnicodeToCp437(code_point);
    // A character that code page 437 lacks does not clear first, so the pending key goes to the
    // first one that converts: for a euro sign followed by a, it goes to a.
    if (cp437 < 0) continue;
    if (first && pending) {
      input.keystrokes.push_back(*KeystrokeWithCharacter(*pending, uint8_t(cp437)));
    } else {
      input.keystrokes.push_back(KeystrokeForCharacter(uint8_t(cp437)));
    }
    first = false;
  }
  return input;
}

// Passing std::nullopt says that no character came; if that yields no keystroke, One returns an
// empty input. Clearing swallow_text_ here keeps a key-down that brought no text from costing a
// later batch its first text event.
KeyInput KeyTranslator::EndOfEvents() {
  const std::optional<PcKey> pending = pending_;
  pending_.reset();
  swallow_text_ = false;
  return pending ? One(KeystrokeWithCharacter(*pending, std::nullopt)) : KeyInput{};
}
