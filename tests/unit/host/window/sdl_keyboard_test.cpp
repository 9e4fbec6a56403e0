// The window host's keyboard: SDL key events and text input as BIOS keystrokes.
#include "host/window/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct KeyCase {
  const char* what;
  SDL_Scancode scancode;
  SDL_Keycode sym;  // the layout's key code
  uint16_t mod;
  const char* text;  // the text input SDL sends after the key-down, "" for none
  std::vector<BiosKeystroke> keystrokes;
  bool ctrl_break = false;
  bool toggle_fullscreen = false;
};

// One key press as SDL delivers it: the key-down, its text input if any, the end of the batch.
KeyInput Press(KeyTranslator& keys, const KeyCase& c, bool repeat = false) {
  SDL_Keysym keysym{};
  keysym.scancode = c.scancode;
  keysym.sym = c.sym;
  keysym.mod = c.mod;
  KeyInput all = keys.KeyDown(keysym, repeat);
  for (const KeyInput& more :
       {std::string(c.text).empty() ? KeyInput{} : keys.TextInput(c.text), keys.EndOfEvents()}) {
    all.keystrokes.insert(all.keystrokes.end(), more.keystrokes.begin(), more.keystrokes.end());
    all.ctrl_break |= more.ctrl_break;
    all.toggle_fullscreen |= more.toggle_fullscreen;
  }
  return all;
}

const std::vector<KeyCase> kCases = {
    // The character from the layout's text, the scan code from the key's position.
    {"M with Shift", SDL_SCANCODE_M, SDLK_m, KMOD_LSHIFT, "M", {{0x32, 'M'}}},
    {"m", SDL_SCANCODE_M, SDLK_m, KMOD_NONE, "m", {{0x32, 'm'}}},
    {"M on a layout that has it where US has ;",
     SDL_SCANCODE_SEMICOLON,
     SDLK_m,
     KMOD_LSHIFT,
     "M",
     {{0x27, 'M'}}},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", {{0x39, ' '}}},
    {"e acute on the 2 key", SDL_SCANCODE_2, 0xE9, KMOD_NONE, "\xC3\xA9", {{0x03, 0x82}}},
    {"AltGr text", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", {{0x10, '@'}}},
    {"a character outside code page 437", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", {}},
    {"text without a key (an input method)",
     SDL_SCANCODE_UNKNOWN,
     0,
     KMOD_NONE,
     "ab",
     {{0x1E, 'a'}, {0x30, 'b'}}},
    {"a dead key: no text, no keystroke", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_NONE, "", {}},
    // Fixed control characters.
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "", {{0x01, 27}}},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "", {{0x1C, 13}}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, "", {{0x1C, 13}}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "", {{0x0E, 8}}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, "", {{0x0F, 9}}},
    // Keys without a character.
    {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, "", {{0x48, 0}}},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, "", {{0x4D, 0}}},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, "", {{0x47, 0}}},
    {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, "", {{0x4F, 0}}},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, "", {{0x49, 0}}},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, "", {{0x51, 0}}},
    {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, "", {{0x52, 0}}},
    {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, "", {{0x53, 0}}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, "", {{0x3B, 0}}},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, "", {{0x44, 0}}},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT, "", {{0x54, 0}}},
    {"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL, "", {{0x74, 0}}},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "", {{0x0F, 0}}},
    {"the ISO key left of Enter", SDL_SCANCODE_NONUSHASH, SDLK_HASH, KMOD_NONE, "#", {{0x2B, '#'}}},
    {"the ISO key left of Z",
     SDL_SCANCODE_NONUSBACKSLASH,
     SDLK_LESS,
     KMOD_NONE,
     "<",
     {{0x56, '<'}}},
    {"F11 is not a key of the BIOS", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, "", {}},
    {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, "", {}},
    // The keypad: its digit with Num Lock, its cursor key without.
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", {{0x48, '8'}}},
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, "", {{0x48, 0}}},
    {"keypad 0, Num Lock off", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NONE, "", {{0x52, 0}}},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, "", {}},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, "-", {{0x4A, '-'}}},
    // Ctrl.
    {"Ctrl-C is an ordinary key", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, "", {{0x2E, 3}}},
    {"Ctrl-A", SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL, "", {{0x1E, 1}}},
    {"Ctrl with the layout's A on the US Q key",
     SDL_SCANCODE_Q,
     SDLK_a,
     KMOD_LCTRL,
     "",
     {{0x10, 1}}},
    {"Ctrl on a Cyrillic layout's C key", SDL_SCANCODE_C, 0x0441, KMOD_LCTRL, "", {{0x2E, 3}}},
    {"Ctrl with a digit gives nothing", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "1", {}},
    {"Ctrl+Pause is Ctrl-Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, "", {}, true},
    {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, "", {}},
    // Left Alt: the BIOS's Alt codes, character 0; the text that X sends along is dropped.
    {"Alt-M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, "m", {{0x32, 0}}},
    {"Alt-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, "", {{0x68, 0}}},
    {"Alt-comma", SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LALT, ",", {{0x33, 0}}},
    {"Alt with a keypad digit gives nothing", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LALT, "1", {}},
    // Alt+Enter toggles fullscreen and is no key for the PC.
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, "", {}, false, true},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, "", {}, false, true},
};

const KeyCase& Case(std::string_view what) {
  for (const KeyCase& c : kCases) {
    if (c.what == what) return c;
  }
  ADD_FAILURE() << "no case " << what;
  return kCases.front();
}

TEST(SdlKeyboard, EventsBecomeBiosKeystrokes) {
  for (const KeyCase& c : kCases) {
    KeyTranslator keys;
    const KeyInput got = Press(keys, c);
    EXPECT_EQ(got.keystrokes, c.keystrokes) << c.what;
    EXPECT_EQ(got.ctrl_break, c.ctrl_break) << c.what;
    EXPECT_EQ(got.toggle_fullscreen, c.toggle_fullscreen) << c.what;
  }
}

// Each case again after a key whose text SDL drops (Esc) and one whose text never came
// (keypad 8): what a key means doesn't depend on the keys before it.
TEST(SdlKeyboard, NothingCarriesOverFromTheKeyBefore) {
  const KeyCase& esc = Case("Esc");
  const KeyCase& keypad = Case("keypad 8, Num Lock off");
  for (const KeyCase& c : kCases) {
    KeyTranslator keys;
    EXPECT_EQ(Press(keys, esc).keystrokes, esc.keystrokes);
    EXPECT_EQ(Press(keys, keypad).keystrokes, keypad.keystrokes);
    EXPECT_EQ(Press(keys, c).keystrokes, c.keystrokes) << c.what;
  }
}

TEST(SdlKeyboard, HeldKeysRepeatButFullscreenTogglesOnce) {
  KeyTranslator keys;
  const KeyCase& m = Case("M with Shift");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Press(keys, m, true).keystrokes, m.keystrokes);
  const KeyCase& alt_enter = Case("Alt+Enter");
  EXPECT_TRUE(Press(keys, alt_enter, false).toggle_fullscreen);
  const KeyInput repeated = Press(keys, alt_enter, true);
  EXPECT_FALSE(repeated.toggle_fullscreen);
  EXPECT_TRUE(repeated.keystrokes.empty());
}

}  // namespace
