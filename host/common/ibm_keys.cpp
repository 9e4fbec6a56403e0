#include "host/common/ibm_keys.h"

#include <array>
#include <string>

namespace {

// Scan codes (set 1, as the BIOS reports them) of the US keyboard, indexed by ASCII 20h to
// 7Eh, from IBM's PC AT technical reference keyboard layout.
constexpr std::array<uint8_t, 95> kScanOfAscii = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

struct Named {
  std::string_view name;
  BiosKeystroke key;
};

constexpr Named kNamedKeys[] = {
    {"Esc", {0x01, 0x1B}},       {"Enter", {0x1C, 0x0D}},    {"Space", {0x39, 0x20}},
    {"Backspace", {0x0E, 0x08}}, {"Tab", {0x0F, 0x09}},      {"Up", {scan::kUp, 0}},
    {"Down", {scan::kDown, 0}},  {"Left", {scan::kLeft, 0}}, {"Right", {scan::kRight, 0}},
    {"Home", {scan::kHome, 0}},  {"End", {scan::kEnd, 0}},   {"PgUp", {scan::kPgUp, 0}},
    {"PgDn", {scan::kPgDn, 0}},  {"Ins", {scan::kIns, 0}},   {"Del", {scan::kDel, 0}},
    {"F1", {0x3B, 0}},           {"F2", {0x3C, 0}},          {"F3", {0x3D, 0}},
    {"F4", {0x3E, 0}},           {"F5", {0x3F, 0}},          {"F6", {0x40, 0}},
    {"F7", {0x41, 0}},           {"F8", {0x42, 0}},          {"F9", {0x43, 0}},
    {"F10", {0x44, 0}},
};

}  // namespace

uint8_t ScanCodeForCharacter(uint8_t c) {
  if (c < 0x20 || c > 0x7E) return 0;
  return kScanOfAscii[c - 0x20];
}

BiosKeystroke KeystrokeForCharacter(uint8_t c) {
  switch (c) {
    case 0x1B:
      return {0x01, c};
    case 0x0D:
      return {0x1C, c};
    case 0x08:
      return {0x0E, c};
    case 0x09:
      return {0x0F, c};
    default:
      break;
  }
  if (c >= 1 && c <= 26) return {ScanCodeForCharacter(uint8_t('a' + c - 1)), c};
  return {ScanCodeForCharacter(c), c};
}

std::optional<BiosKeystroke> NamedKeystroke(std::string_view name) {
  for (const Named& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z') {
    return BiosKeystroke{ScanCodeForCharacter(uint8_t(name[5])), uint8_t(name[5] - 'A' + 1)};
  }
  return std::nullopt;
}
