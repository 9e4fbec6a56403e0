// The web page's keyboard: the browser's key events (code and key) as BIOS keystrokes.
#include <gtest/gtest.h>

#include "host/web/dom_keys.h"

namespace {

struct KeyCase {
  const char* what;
  DomKeyDown event;
  DomKeyInput expected;
};

DomKeyInput Key(BiosKeystroke keystroke) {
  return {keystroke, false, false, true};
}

const DomKeyInput kNothing{};

enum Modifier { kCtrl, kAlt, kShift };

DomKeyDown With(Modifier modifier, const char* code, const char* key) {
  DomKeyDown event{code, key};
  (modifier == kCtrl ? event.ctrl : modifier == kAlt ? event.alt : event.shift) = true;
  return event;
}

const KeyCase kCases[] = {
    // The character from the layout's key, the scan code from the key's position.
    {"M with Shift", {"KeyM", "M"}, Key({0x32, 'M'})},
    {"m", {"KeyM", "m"}, Key({0x32, 'm'})},
    {"M on a layout that has it where US has ;", {"Semicolon", "M"}, Key({0x27, 'M'})},
    {"space", {"Space", " "}, Key({0x39, ' '})},
    {"e acute on the 2 key", {"Digit2", "\xC3\xA9"}, Key({0x03, 0x82})},
    {"AltGr text (neither Ctrl nor Alt)", {"KeyQ", "@"}, Key({0x10, '@'})},
    {"a character outside code page 437", {"KeyE", "\xE2\x82\xAC"}, kNothing},
    {"a dead key", {"Quote", "Dead"}, kNothing},
    {"a key the layout doesn't know", {"KeyA", "Unidentified"}, kNothing},
    // Fixed control characters, keys without a character.
    {"Esc", {"Escape", "Escape"}, Key({0x01, 27})},
    {"Enter", {"Enter", "Enter"}, Key({0x1C, 13})},
    {"keypad Enter", {"NumpadEnter", "Enter"}, Key({0x1C, 13})},
    {"Backspace", {"Backspace", "Backspace"}, Key({0x0E, 8})},
    {"Tab", {"Tab", "Tab"}, Key({0x0F, 9})},
    {"Up", {"ArrowUp", "ArrowUp"}, Key({0x48, 0})},
    {"Right", {"ArrowRight", "ArrowRight"}, Key({0x4D, 0})},
    {"PgDn", {"PageDown", "PageDown"}, Key({0x51, 0})},
    {"Del", {"Delete", "Delete"}, Key({0x53, 0})},
    {"F1", {"F1", "F1"}, Key({0x3B, 0})},
    {"F10", {"F10", "F10"}, Key({0x44, 0})},
    {"Shift+F1", With(kShift, "F1", "F1"), Key({0x54, 0})},
    {"Ctrl+Right", With(kCtrl, "ArrowRight", "ArrowRight"), Key({0x74, 0})},
    {"Shift+Tab", With(kShift, "Tab", "Tab"), Key({0x0F, 0})},
    {"the ISO key left of Z", {"IntlBackslash", "<"}, Key({0x56, '<'})},
    {"F11 is left to the browser", {"F11", "F11"}, kNothing},
    {"Shift alone", {"ShiftLeft", "Shift"}, kNothing},
    // The keypad: its digit with Num Lock, its cursor key without.
    {"keypad 8, Num Lock on", {"Numpad8", "8"}, Key({0x48, '8'})},
    {"keypad 8, Num Lock off", {"Numpad8", "ArrowUp"}, Key({0x48, 0})},
    {"keypad decimal, Num Lock off", {"NumpadDecimal", "Delete"}, Key({0x53, 0})},
    {"keypad plus", {"NumpadAdd", "+"}, Key({0x4E, '+'})},
    // Ctrl with a letter: 1 to 26, from the layout's letter or the US letter at that place.
    {"Ctrl-C", With(kCtrl, "KeyC", "c"), Key({0x2E, 3})},
    {"Ctrl-Shift-A", With(kCtrl, "KeyA", "A"), Key({0x1E, 1})},
    {"Ctrl-Z on a layout with Z where US has Y", With(kCtrl, "KeyY", "z"), Key({0x15, 26})},
    {"Ctrl with a Cyrillic letter", With(kCtrl, "KeyC", "\xD1\x81"), Key({0x2E, 3})},
    {"Ctrl with a digit gives nothing", With(kCtrl, "Digit1", "1"), kNothing},
    // Alt: the BIOS's Alt codes.
    {"Alt-X", With(kAlt, "KeyX", "x"), Key({0x2D, 0})},
    {"Alt-F1", With(kAlt, "F1", "F1"), Key({0x68, 0})},
    {"Alt-comma", With(kAlt, "Comma", ","), Key({0x33, 0})},
    {"Alt with a key that has no Alt code", With(kAlt, "Numpad1", "1"), kNothing},
    // What the page keeps from the PC.
    {"Ctrl+Pause is Ctrl-Break", With(kCtrl, "Pause", "Pause"), {{}, true, false, true}},
    {"the Break key (Ctrl+Pause on some keyboards)",
     With(kCtrl, "Pause", "Cancel"),
     {{}, true, false, true}},
    {"Pause alone", {"Pause", "Pause"}, kNothing},
    {"Alt+Enter toggles fullscreen", With(kAlt, "Enter", "Enter"), {{}, false, true, true}},
    {"Alt+keypad Enter", With(kAlt, "NumpadEnter", "Enter"), {{}, false, true, true}},
};

TEST(WebDomKeys, KeyDownsBecomeBiosKeystrokes) {
  for (const KeyCase& c : kCases) {
    EXPECT_EQ(TranslateKeyDown(c.event), c.expected) << c.what;
  }
}

TEST(WebDomKeys, ThePageTakesOnlyKeysThatMeanSomethingToThePc) {
  EXPECT_TRUE(TranslateKeyDown({"Space", " "}).taken);  // so the page doesn't scroll
  EXPECT_TRUE(TranslateKeyDown({"Tab", "Tab"}).taken);  // nor move the focus
  EXPECT_TRUE(TranslateKeyDown(With(kAlt, "Enter", "Enter")).taken);
  EXPECT_FALSE(TranslateKeyDown({"F11", "F11"}).taken);
  EXPECT_FALSE(TranslateKeyDown({"Quote", "Dead"}).taken);
  EXPECT_FALSE(TranslateKeyDown({"ControlLeft", "Control"}).taken);
}

TEST(WebDomKeys, HeldKeysRepeatButFullscreenTogglesOnce) {
  DomKeyDown m{"KeyM", "m"};
  m.repeat = true;
  EXPECT_EQ(TranslateKeyDown(m), Key({0x32, 'm'}));
  DomKeyDown alt_enter = With(kAlt, "Enter", "Enter");
  alt_enter.repeat = true;
  EXPECT_FALSE(TranslateKeyDown(alt_enter).toggle_fullscreen);
  EXPECT_TRUE(TranslateKeyDown(alt_enter).taken);
}

}  // namespace
