// The PC keyboard that every host maps its own keys to: what each key gives alone and with
// Shift, Ctrl or Alt, the keys of the US layout's characters, and the keys by name.
#include "host/common/ibm_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using enum PcKey;

constexpr HeldModifiers kNone{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true};

struct DownCase {
  const char* what;
  PcKey key;
  HeldModifiers held;
  char32_t layout_character;
  std::optional<BiosKeystroke> keystroke;  // when not from the layout
  bool from_layout = false;
};

const DownCase kDownCases[] = {
    // Character keys: the layout's character, unless Ctrl or Alt is held.
    {"a letter", kM, kNone, 'm', std::nullopt, true},
    {"a letter with Shift", kM, kShift, 'm', std::nullopt, true},
    {"a keypad digit", kKeypad8, kNone, 0, std::nullopt, true},
    {"Space", kSpace, kNone, ' ', std::nullopt, true},
    // Fixed control characters; Shift and Ctrl change only Tab.
    {"Esc", kEsc, kNone, 0, BiosKeystroke{0x01, 0x1B}},
    {"Ctrl-Esc is still Esc", kEsc, kCtrl, 0, BiosKeystroke{0x01, 0x1B}},
    {"Shift+Enter is still Enter", kEnter, kShift, 0, BiosKeystroke{0x1C, 0x0D}},
    {"keypad Enter", kKeypadEnter, kNone, 0, BiosKeystroke{0x1C, 0x0D}},
    {"Backspace", kBackspace, kNone, 0, BiosKeystroke{0x0E, 0x08}},
    {"Tab", kTab, kNone, 0, BiosKeystroke{0x0F, 0x09}},
    {"Shift+Tab, the back tab", kTab, kShift, 0, BiosKeystroke{0x0F, 0}},
    {"Ctrl+Tab", kTab, kCtrl, 0, BiosKeystroke{0x94, 0}},
    {"Alt+Esc gives nothing", kEsc, kAlt, 0, std::nullopt},
    // Keys without a character: character 0, the scan code changed by the modifiers.
    {"Up", kUp, kNone, 0, BiosKeystroke{0x48, 0}},
    {"Shift+Up is Up", kUp, kShift, 0, BiosKeystroke{0x48, 0}},
    {"Ctrl+Right is not M's code", kRight, kCtrl, 0, BiosKeystroke{0x74, 0}},
    {"Alt+Down", kDown, kAlt, 0, BiosKeystroke{0xA0, 0}},
    {"Ctrl+Del", kDel, kCtrl, 0, BiosKeystroke{0x93, 0}},
    {"F1", kF1, kNone, 0, BiosKeystroke{0x3B, 0}},
    {"Shift+F1", kF1, kShift, 0, BiosKeystroke{0x54, 0}},
    {"Ctrl+F5", kF5, kCtrl, 0, BiosKeystroke{0x62, 0}},
    {"Alt+F10", kF10, kAlt, 0, BiosKeystroke{0x71, 0}},
    {"Ctrl wins over Shift", kF1, {.shift = true, .ctrl = true}, 0, BiosKeystroke{0x5E, 0}},
    {"Alt wins over Ctrl", kUp, {.ctrl = true, .alt = true}, 0, BiosKeystroke{0x98, 0}},
    // Ctrl: a letter's control code on the key, from the layout's letter.
    {"Ctrl-C", kC, kCtrl, 'c', BiosKeystroke{0x2E, 3}},
    {"Ctrl-Shift-A", kA, kCtrl, 'A', BiosKeystroke{0x1E, 1}},
    {"Ctrl with the layout's A on the US Q key", kQ, kCtrl, 'a', BiosKeystroke{0x10, 1}},
    {"Ctrl on a Cyrillic layout's C key", kC, kCtrl, 0x0441, BiosKeystroke{0x2E, 3}},
    {"Ctrl with a non-Latin character on a key without a letter", kSemicolon, kCtrl, 0x0436,
     std::nullopt},
    {"Ctrl with a digit gives nothing", k1, kCtrl, '1', std::nullopt},
    {"Ctrl-2 is character 0", k2, kCtrl, '2', BiosKeystroke{0x03, 0}},
    {"Ctrl with a keypad digit gives nothing", kKeypad8, kCtrl, '8', std::nullopt},
    // Alt: character 0 and the key's Alt code; the top row's are 78h to 83h.
    {"Alt-M", kM, kAlt, 'm', BiosKeystroke{0x32, 0}},
    {"Alt-1", k1, kAlt, '1', BiosKeystroke{0x78, 0}},
    {"Alt-=", kEquals, kAlt, '=', BiosKeystroke{0x83, 0}},
    {"Alt-comma", kComma, kAlt, ',', BiosKeystroke{0x33, 0}},
    {"Alt with a keypad digit gives nothing", kKeypad1, kAlt, '1', std::nullopt},
    {"Alt-Space gives nothing", kSpace, kAlt, ' ', std::nullopt},
};

TEST(IbmKeys, WhatAKeyDownGives) {
  for (const DownCase& c : kDownCases) {
    const PcKeyDown down = KeystrokeOfKeyDown(c.key, c.held, c.layout_character);
    EXPECT_EQ(down.keystroke, c.keystroke) << c.what;
    EXPECT_EQ(down.from_layout, c.from_layout) << c.what;
  }
}

TEST(IbmKeys, ACharacterKeyGivesItsScanCodeWithTheLayoutsCharacter) {
  const struct {
    const char* what;
    PcKey key;
    std::optional<uint8_t> cp437;
    std::optional<BiosKeystroke> keystroke;
  } cases[] = {
      {"M", kM, 'M', BiosKeystroke{0x32, 'M'}},
      {"M where US has ;", kSemicolon, 'M', BiosKeystroke{0x27, 'M'}},
      {"e acute on the 2 key", k2, 0x82, BiosKeystroke{0x03, 0x82}},
      {"keypad 8 with Num Lock", kKeypad8, '8', BiosKeystroke{0x48, '8'}},
      {"keypad 8 without: Up", kKeypad8, std::nullopt, BiosKeystroke{0x48, 0}},
      {"keypad decimal without: Del", kKeypadPeriod, std::nullopt, BiosKeystroke{0x53, 0}},
      {"keypad 5 without gives nothing", kKeypad5, std::nullopt, std::nullopt},
      {"a dead key gives nothing", kQuote, std::nullopt, std::nullopt},
      {"keypad minus", kKeypadMinus, '-', BiosKeystroke{0x4A, '-'}},
      {"the key left of Z", kIntlBackslash, '<', BiosKeystroke{0x56, '<'}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeystrokeWithCharacter(c.key, c.cp437), c.keystroke) << c.what;
}

// Every letter, digit and punctuation key of the US layout, found from its characters: both
// of a key's characters find it, its keystroke carries the character, and with Alt or Ctrl a
// letter key gives its own scan code or its control code.
TEST(IbmKeys, TheUsLayoutsCharactersAreOnTheirKeys) {
  const std::string pairs[] = {"1!", "2@", "3#", "4$", "5%",  "6^", "7&",  "8*", "9(", "0)", "-_",
                               "=+", "[{", "]}", ";:", "'\"", "`~", "\\|", ",<", ".>", "/?"};
  for (const std::string& pair : pairs) {
    const std::optional<PcKey> key = KeyForCharacter(uint8_t(pair[0]));
    ASSERT_TRUE(key) << pair;
    EXPECT_EQ(KeyForCharacter(uint8_t(pair[1])), key) << pair;
    EXPECT_EQ(KeystrokeForCharacter(uint8_t(pair[1])),
              KeystrokeWithCharacter(*key, uint8_t(pair[1])))
        << pair;
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::optional<PcKey> key = KeyForCharacter(uint8_t(letter));
    ASSERT_TRUE(key) << letter;
    EXPECT_EQ(KeyForCharacter(uint8_t(letter - 'a' + 'A')), key) << letter;
    const uint8_t scan = ScanCodeForCharacter(uint8_t(letter));
    EXPECT_EQ(KeystrokeOfKeyDown(*key, kAlt, char32_t(letter)).keystroke, BiosKeystroke({scan, 0}))
        << letter;
    EXPECT_EQ(KeystrokeOfKeyDown(*key, kCtrl, char32_t(letter)).keystroke,
              BiosKeystroke({scan, uint8_t(letter - 'a' + 1)}))
        << letter;
    // A non-Latin layout's letter on it: Ctrl still gives this letter's code.
    EXPECT_EQ(KeystrokeOfKeyDown(*key, kCtrl, 0x3B1).keystroke,
              BiosKeystroke({scan, uint8_t(letter - 'a' + 1)}))
        << letter;
  }
  EXPECT_EQ(KeyForCharacter(' '), kSpace);
  EXPECT_EQ(KeyForCharacter(0x1F), std::nullopt);
  EXPECT_EQ(KeyForCharacter(0x7F), std::nullopt);
  EXPECT_EQ(ScanCodeForCharacter(0x80), 0);
}

TEST(IbmKeys, ControlCodesAreOnTheirKeys) {
  const struct {
    uint8_t character;
    BiosKeystroke keystroke;
  } cases[] = {
      {0x1B, {0x01, 0x1B}}, {0x0D, {0x1C, 0x0D}}, {0x08, {0x0E, 0x08}}, {0x09, {0x0F, 0x09}},
      {0x03, {0x2E, 0x03}}, {0x01, {0x1E, 0x01}}, {0x1A, {0x2C, 0x1A}}, {0x82, {0x00, 0x82}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeystrokeForCharacter(c.character), c.keystroke) << int(c.character);
  }
}

TEST(IbmKeys, KeysByName) {
  const struct {
    const char* name;
    std::optional<BiosKeystroke> keystroke;
  } cases[] = {
      {"Esc", BiosKeystroke{0x01, 0x1B}},
      {"Space", BiosKeystroke{0x39, ' '}},
      {"Tab", BiosKeystroke{0x0F, 0x09}},
      {"Right", BiosKeystroke{0x4D, 0}},
      {"PgDn", BiosKeystroke{0x51, 0}},
      {"F10", BiosKeystroke{0x44, 0}},
      {"Ctrl-C", BiosKeystroke{0x2E, 3}},
      {"Ctrl-H", BiosKeystroke{0x23, 8}},  // on the H key, not Backspace
      {"Ctrl-M", BiosKeystroke{0x32, 13}},
      {"F11", std::nullopt},
      {"Ctrl-1", std::nullopt},
      {"ctrl-c", std::nullopt},
      {"esc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NamedKeystroke(c.name), c.keystroke) << c.name;
}

}  // namespace
