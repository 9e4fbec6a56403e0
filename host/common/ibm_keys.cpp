#include "host/common/ibm_keys.h"

#include <array>

namespace {

enum class Kind : uint8_t {
  kText,        // the character comes from the layout
  kKeypad,      // its digit from the layout with Num Lock, else character 0 (a cursor key)
  kControl,     // a fixed control character (Esc, Enter, Backspace, Tab)
  kNoCharacter  // character 0 and the scan code
};

struct Row {
  PcKey key;
  uint8_t scan;
  Kind kind;
  uint8_t character;  // kControl: the character
  // The scan code, with character 0, while Shift, Ctrl or Alt is held. 0 for none: then
  // Shift and Ctrl leave a key with a fixed character or none as it is, Ctrl gives nothing
  // on a character key but a letter (its control code), Alt gives nothing.
  uint8_t shift, ctrl, alt;
};

using enum PcKey;
constexpr Kind T = Kind::kText, K = Kind::kKeypad, C = Kind::kControl, N = Kind::kNoCharacter;

// Scan codes (set 1, as the BIOS reports them) from IBM's PC AT technical reference, with
// the Alt, Ctrl and Shift codes of the enhanced keyboard's BIOS. In PcKey's order.
constexpr Row kRows[] = {
    {kEsc, 0x01, C, 0x1B, 0, 0, 0},
    {k1, 0x02, T, 0, 0, 0, 0x78},
    {k2, 0x03, T, 0, 0, 0x03, 0x79},  // Ctrl-2 is character 0
    {k3, 0x04, T, 0, 0, 0, 0x7A},
    {k4, 0x05, T, 0, 0, 0, 0x7B},
    {k5, 0x06, T, 0, 0, 0, 0x7C},
    {k6, 0x07, T, 0, 0, 0, 0x7D},
    {k7, 0x08, T, 0, 0, 0, 0x7E},
    {k8, 0x09, T, 0, 0, 0, 0x7F},
    {k9, 0x0A, T, 0, 0, 0, 0x80},
    {k0, 0x0B, T, 0, 0, 0, 0x81},
    {kMinus, 0x0C, T, 0, 0, 0, 0x82},
    {kEquals, 0x0D, T, 0, 0, 0, 0x83},
    {kBackspace, 0x0E, C, 0x08, 0, 0, 0},
    {kTab, 0x0F, C, 0x09, 0x0F, 0x94, 0xA5},  // Shift+Tab: the back tab, character 0
    {kQ, 0x10, T, 0, 0, 0, 0x10},
    {kW, 0x11, T, 0, 0, 0, 0x11},
    {kE, 0x12, T, 0, 0, 0, 0x12},
    {kR, 0x13, T, 0, 0, 0, 0x13},
    {kT, 0x14, T, 0, 0, 0, 0x14},
    {kY, 0x15, T, 0, 0, 0, 0x15},
    {kU, 0x16, T, 0, 0, 0, 0x16},
    {kI, 0x17, T, 0, 0, 0, 0x17},
    {kO, 0x18, T, 0, 0, 0, 0x18},
    {kP, 0x19, T, 0, 0, 0, 0x19},
    {kLeftBracket, 0x1A, T, 0, 0, 0, 0x1A},
    {kRightBracket, 0x1B, T, 0, 0, 0, 0x1B},
    {kEnter, 0x1C, C, 0x0D, 0, 0, 0},
    {kA, 0x1E, T, 0, 0, 0, 0x1E},
    {kS, 0x1F, T, 0, 0, 0, 0x1F},
    {kD, 0x20, T, 0, 0, 0, 0x20},
    {kF, 0x21, T, 0, 0, 0, 0x21},
    {kG, 0x22, T, 0, 0, 0, 0x22},
    {kH, 0x23, T, 0, 0, 0, 0x23},
    {kJ, 0x24, T, 0, 0, 0, 0x24},
    {kK, 0x25, T, 0, 0, 0, 0x25},
    {kL, 0x26, T, 0, 0, 0, 0x26},
    {kSemicolon, 0x27, T, 0, 0, 0, 0x27},
    {kQuote, 0x28, T, 0, 0, 0, 0x28},
    {kBackquote, 0x29, T, 0, 0, 0, 0x29},
    {kBackslash, 0x2B, T, 0, 0, 0, 0x2B},
    {kZ, 0x2C, T, 0, 0, 0, 0x2C},
    {kX, 0x2D, T, 0, 0, 0, 0x2D},
    {kC, 0x2E, T, 0, 0, 0, 0x2E},
    {kV, 0x2F, T, 0, 0, 0, 0x2F},
    {kB, 0x30, T, 0, 0, 0, 0x30},
    {kN, 0x31, T, 0, 0, 0, 0x31},
    {kM, 0x32, T, 0, 0, 0, 0x32},
    {kComma, 0x33, T, 0, 0, 0, 0x33},
    {kPeriod, 0x34, T, 0, 0, 0, 0x34},
    {kSlash, 0x35, T, 0, 0, 0, 0x35},
    {kSpace, 0x39, T, 0, 0, 0, 0},
    {kF1, 0x3B, N, 0, 0x54, 0x5E, 0x68},
    {kF2, 0x3C, N, 0, 0x55, 0x5F, 0x69},
    {kF3, 0x3D, N, 0, 0x56, 0x60, 0x6A},
    {kF4, 0x3E, N, 0, 0x57, 0x61, 0x6B},
    {kF5, 0x3F, N, 0, 0x58, 0x62, 0x6C},
    {kF6, 0x40, N, 0, 0x59, 0x63, 0x6D},
    {kF7, 0x41, N, 0, 0x5A, 0x64, 0x6E},
    {kF8, 0x42, N, 0, 0x5B, 0x65, 0x6F},
    {kF9, 0x43, N, 0, 0x5C, 0x66, 0x70},
    {kF10, 0x44, N, 0, 0x5D, 0x67, 0x71},
    {kHome, 0x47, N, 0, 0, 0x77, 0x97},
    {kUp, 0x48, N, 0, 0, 0x8D, 0x98},
    {kPgUp, 0x49, N, 0, 0, 0x84, 0x99},
    {kLeft, 0x4B, N, 0, 0, 0x73, 0x9B},
    {kRight, 0x4D, N, 0, 0, 0x74, 0x9D},
    {kEnd, 0x4F, N, 0, 0, 0x75, 0x9F},
    {kDown, 0x50, N, 0, 0, 0x91, 0xA0},
    {kPgDn, 0x51, N, 0, 0, 0x76, 0xA1},
    {kIns, 0x52, N, 0, 0, 0x92, 0xA2},
    {kDel, 0x53, N, 0, 0, 0x93, 0xA3},
    {kKeypad7, 0x47, K, 0, 0, 0, 0},
    {kKeypad8, 0x48, K, 0, 0, 0, 0},
    {kKeypad9, 0x49, K, 0, 0, 0, 0},
    {kKeypadMinus, 0x4A, T, 0, 0, 0, 0},
    {kKeypad4, 0x4B, K, 0, 0, 0, 0},
    {kKeypad5, 0x4C, T, 0, 0, 0, 0},
    {kKeypad6, 0x4D, K, 0, 0, 0, 0},
    {kKeypadPlus, 0x4E, T, 0, 0, 0, 0},
    {kKeypad1, 0x4F, K, 0, 0, 0, 0},
    {kKeypad2, 0x50, K, 0, 0, 0, 0},
    {kKeypad3, 0x51, K, 0, 0, 0, 0},
    {kKeypad0, 0x52, K, 0, 0, 0, 0},
    {kKeypadPeriod, 0x53, K, 0, 0, 0, 0},
    {kKeypadMultiply, 0x37, T, 0, 0, 0, 0},
    {kKeypadDivide, 0x35, T, 0, 0, 0, 0},
    {kKeypadEnter, 0x1C, C, 0x0D, 0, 0, 0},
    {kIntlBackslash, 0x56, T, 0, 0, 0, 0},
};

constexpr bool RowsInKeyOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (size_t(kRows[i].key) != i) return false;
  }
  return std::size(kRows) == size_t(kIntlBackslash) + 1;
}
static_assert(RowsInKeyOrder(), "one row per PcKey, in its order");

const Row& RowOf(PcKey key) {
  return kRows[size_t(key)];
}

// The keys of the US layout, indexed by the ASCII characters 20h to 7Eh they type.
// clang-format off
constexpr std::array<PcKey, 95> kKeyOfAscii = {
    kSpace, k1, kQuote, k3, k4, k5, k7, kQuote,  //   ! " # $ % & '
    k9, k0, k8, kEquals, kComma, kMinus, kPeriod, kSlash,  // ( ) * + , - . /
    k0, k1, k2, k3, k4, k5, k6, k7,  // 0 1 2 3 4 5 6 7
    k8, k9, kSemicolon, kSemicolon, kComma, kEquals, kPeriod, kSlash,  // 8 9 : ; < = > ?
    k2, kA, kB, kC, kD, kE, kF, kG,  // @ A B C D E F G
    kH, kI, kJ, kK, kL, kM, kN, kO,  // H I J K L M N O
    kP, kQ, kR, kS, kT, kU, kV, kW,  // P Q R S T U V W
    kX, kY, kZ, kLeftBracket, kBackslash, kRightBracket, k6, kMinus,  // X Y Z [ \ ] ^ _
    kBackquote, kA, kB, kC, kD, kE, kF, kG,  // ` a b c d e f g
    kH, kI, kJ, kK, kL, kM, kN, kO,  // h i j k l m n o
    kP, kQ, kR, kS, kT, kU, kV, kW,  // p q r s t u v w
    kX, kY, kZ, kLeftBracket, kBackslash, kRightBracket, kBackquote,  // x y z { | } ~
};
// clang-format on

// The letter a Ctrl combination stands for: the layout's Latin letter, or on a layout whose
// letters are not Latin, the US letter of a letter key. 0 for none.
char CtrlLetter(PcKey key, char32_t layout_character) {
  if (layout_character >= 'a' && layout_character <= 'z') return char(layout_character);
  if (layout_character >= 'A' && layout_character <= 'Z') return char(layout_character - 'A' + 'a');
  if (layout_character <= 0x7F) return 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (kKeyOfAscii[size_t(letter - 0x20)] == key) return letter;
  }
  return 0;
}

BiosKeystroke NoCharacter(uint8_t scan) {
  return {scan, 0};
}

struct NamedKey {
  std::string_view name;
  PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", kEsc},   {"Enter", kEnter}, {"Backspace", kBackspace},
    {"Tab", kTab},   {"Up", kUp},       {"Down", kDown},
    {"Left", kLeft}, {"Right", kRight}, {"Home", kHome},
    {"End", kEnd},   {"PgUp", kPgUp},   {"PgDn", kPgDn},
    {"Ins", kIns},   {"Del", kDel},     {"F1", kF1},
    {"F2", kF2},     {"F3", kF3},       {"F4", kF4},
    {"F5", kF5},     {"F6", kF6},       {"F7", kF7},
    {"F8", kF8},     {"F9", kF9},       {"F10", kF10},
};

}  // namespace

PcKeyDown KeystrokeOfKeyDown(PcKey key, HeldModifiers held, char32_t layout_character) {
  const Row& row = RowOf(key);
  if (held.alt) return {row.alt ? std::optional(NoCharacter(row.alt)) : std::nullopt};
  switch (row.kind) {
    case Kind::kControl:
    case Kind::kNoCharacter: {
      const uint8_t modified = held.ctrl ? row.ctrl : held.shift ? row.shift : 0;
      if (modified) return {NoCharacter(modified)};
      return {BiosKeystroke{row.scan, row.character}};
    }
    case Kind::kText:
    case Kind::kKeypad:
      if (!held.ctrl) return {std::nullopt, true};
      if (const char letter = CtrlLetter(key, layout_character)) {
        return {BiosKeystroke{row.scan, uint8_t(letter - 'a' + 1)}};
      }
      return {row.ctrl ? std::optional(NoCharacter(row.ctrl)) : std::nullopt};
  }
  return {};
}

std::optional<BiosKeystroke> KeystrokeWithCharacter(PcKey key, std::optional<uint8_t> cp437) {
  const Row& row = RowOf(key);
  if (cp437) return BiosKeystroke{row.scan, *cp437};
  if (row.kind == Kind::kKeypad) return NoCharacter(row.scan);
  return std::nullopt;
}

std::optional<PcKey> KeyForCharacter(uint8_t c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return kKeyOfAscii[c - 0x20];
}

uint8_t ScanCodeForCharacter(uint8_t c) {
  const std::optional<PcKey> key = KeyForCharacter(c);
  return key ? RowOf(*key).scan : 0;
}

BiosKeystroke KeystrokeForCharacter(uint8_t c) {
  for (const Row& row : kRows) {
    if (row.kind == Kind::kControl && row.character == c) return {row.scan, c};
  }
  if (c >= 1 && c <= 26) return {ScanCodeForCharacter(uint8_t('a' + c - 1)), c};
  return {ScanCodeForCharacter(c), c};
}

std::optional<BiosKeystroke> NamedKeystroke(std::string_view name) {
  if (name == "Space") return KeystrokeForCharacter(' ');
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return KeystrokeOfKeyDown(named.key, {}, 0).keystroke;
  }
  // On the letter's key, also where the character is that of a control key (Ctrl-H is 8).
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z') {
    return BiosKeystroke{ScanCodeForCharacter(uint8_t(name[5])), uint8_t(name[5] - 'A' + 1)};
  }
  return std::nullopt;
}
