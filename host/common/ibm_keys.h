// The IBM PC keyboard for hosts that turn their own input into BIOS keystrokes: its keys by
// position, what the BIOS gives for each alone and with Shift, Ctrl or Alt held, and the key
// of the US layout that types each ASCII character. A host maps only its own key identity (a
// scancode, a DOM code, a terminal sequence) to a PcKey; everything after that is here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct BiosKeystroke {
  uint8_t scan_code = 0;
  uint8_t character = 0;
  bool operator==(const BiosKeystroke&) const = default;
};

// The keys, named by their US legends (the keypad's by what they type with Num Lock), one
// line per row of the keyboard.
// clang-format off
enum class PcKey : uint8_t {
  kEsc, k1, k2, k3, k4, k5, k6, k7, k8, k9, k0, kMinus, kEquals, kBackspace,
  kTab, kQ, kW, kE, kR, kT, kY, kU, kI, kO, kP, kLeftBracket, kRightBracket, kEnter,
  kA, kS, kD, kF, kG, kH, kJ, kK, kL, kSemicolon, kQuote, kBackquote, kBackslash,
  kZ, kX, kC, kV, kB, kN, kM, kComma, kPeriod, kSlash, kSpace,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kKeypad7, kKeypad8, kKeypad9, kKeypadMinus, kKeypad4, kKeypad5, kKeypad6, kKeypadPlus,
  kKeypad1, kKeypad2, kKeypad3, kKeypad0, kKeypadPeriod, kKeypadMultiply, kKeypadDivide,
  kKeypadEnter,
  kIntlBackslash,  // the extra key left of Z on ISO keyboards
};
// clang-format on

// What a key-down gives. Alt wins over Ctrl, Ctrl over Shift, as in the BIOS.
struct HeldModifiers {
  bool shift = false, ctrl = false, alt = false;
};

// The keystroke of a key-down when the key and the modifiers decide it; empty with
// `from_layout` set when the layout's character does (a character key without Ctrl or Alt:
// then KeystrokeWithCharacter). `layout_character` is the code point the layout puts on the
// key (0 for none): with Ctrl, a Latin letter gives its control code 1 to 26, and on a layout
// whose letters are not Latin, a letter key gives the code of its US letter.
struct PcKeyDown {
  std::optional<BiosKeystroke> keystroke;
  bool from_layout = false;
};
PcKeyDown KeystrokeOfKeyDown(PcKey key, HeldModifiers held, char32_t layout_character);

// A character key with the CP437 code its layout typed: its scan code and that code. With no
// character, a keypad key (Num Lock off) is its cursor key, character 0; others give nothing.
std::optional<BiosKeystroke> KeystrokeWithCharacter(PcKey key, std::optional<uint8_t> cp437);

// The key that types ASCII character c (shifted or not) on a US keyboard; empty for none.
std::optional<PcKey> KeyForCharacter(uint8_t c);

// The scan code of the key that gives ASCII character c (shifted or not), 0 when none does.
uint8_t ScanCodeForCharacter(uint8_t c);

// A keystroke for a character code of code page 437: the US key's scan code for ASCII
// characters and control codes (Ctrl-A is 1 on the A key), 0 for the rest, as the BIOS gives
// characters typed with Alt and the numeric keypad.
BiosKeystroke KeystrokeForCharacter(uint8_t c);

// A key by name: Esc, Enter, Space, Backspace, Tab, Up, Down, Left, Right, Home, End, PgUp,
// PgDn, Ins, Del, F1 to F10, Ctrl-A to Ctrl-Z.
std::optional<BiosKeystroke> NamedKeystroke(std::string_view name);
