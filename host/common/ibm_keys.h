// IBM PC keyboard codes for hosts that turn their own input into BIOS keystrokes: the scan
// code of the key that types an ASCII character on a US keyboard, and the keys without a
// character (character code 0 and a scan code).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct BiosKeystroke {
  uint8_t scan_code = 0;
  uint8_t character = 0;
  bool operator==(const BiosKeystroke&) const = default;
};

// The scan code of the key that gives ASCII character c (shifted or not), 0 when none does.
uint8_t ScanCodeForCharacter(uint8_t c);

// A keystroke for a character code of code page 437: the US key's scan code for ASCII
// characters and control codes (Ctrl-A is 1 on the A key), 0 for the rest, as the BIOS gives
// characters typed with Alt and the numeric keypad.
BiosKeystroke KeystrokeForCharacter(uint8_t c);

// A key by name: Esc, Enter, Space, Backspace, Tab, Up, Down, Left, Right, Home, End, PgUp,
// PgDn, Ins, Del, F1 to F10, Ctrl-A to Ctrl-Z.
std::optional<BiosKeystroke> NamedKeystroke(std::string_view name);

// Scan codes of the keys without a character.
namespace scan {
constexpr uint8_t kF1 = 0x3B;  // F2 to F10 follow: 3Ch to 44h
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
}  // namespace scan
