#include "host/terminal/key_decoder.h"

#include <optional>

#include "pc/cp437.h"

namespace {

using Skip = KeyDecoder::Skip;

constexpr char kEsc = 0x1B;
constexpr char kBell = 0x07;
// Longer sequences are no key and no reply of ours; they are dropped.
constexpr size_t kMaxControlSequence = 64;
constexpr size_t kMaxStringSequence = 512;

// A key without a character: the scan codes the BIOS gives it alone and with Shift, Ctrl or
// Alt held (character code 0 in every case).
struct ExtendedKey {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ExtendedKey kUp{scan::kUp, scan::kUp, 0x8D, 0x98};
constexpr ExtendedKey kDown{scan::kDown, scan::kDown, 0x91, 0xA0};
constexpr ExtendedKey kLeft{scan::kLeft, scan::kLeft, 0x73, 0x9B};
constexpr ExtendedKey kRight{scan::kRight, scan::kRight, 0x74, 0x9D};
constexpr ExtendedKey kHome{scan::kHome, scan::kHome, 0x77, 0x97};
constexpr ExtendedKey kEnd{scan::kEnd, scan::kEnd, 0x75, 0x9F};
constexpr ExtendedKey kPgUp{scan::kPgUp, scan::kPgUp, 0x84, 0x99};
constexpr ExtendedKey kPgDn{scan::kPgDn, scan::kPgDn, 0x76, 0xA1};
constexpr ExtendedKey kIns{scan::kIns, scan::kIns, 0x92, 0xA2};
constexpr ExtendedKey kDel{scan::kDel, scan::kDel, 0x93, 0xA3};
constexpr ExtendedKey kBackTab{0x0F, 0x0F, 0x94, 0xA5};

// F1 to F10: 3Bh to 44h, with Shift 54h to 5Dh, Ctrl 5Eh to 67h, Alt 68h to 71h.
constexpr ExtendedKey F(int n) {
  return {uint8_t(scan::kF1 + n - 1), uint8_t(0x53 + n), uint8_t(0x5D + n), uint8_t(0x67 + n)};
}

struct FinalKey {
  char final;
  ExtendedKey key;
};

// CSI and SS3 sequences told apart by their final character: ESC [ A, ESC O A, ESC [ 1 ; 5 A.
constexpr FinalKey kFinalKeys[] = {
    {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},    {'F', kEnd},
    {'P', F(1)}, {'Q', F(2)},  {'R', F(3)},   {'S', F(4)},  {'Z', kBackTab},
};

// The Linux console's ESC [ [ A to ESC [ [ E.
constexpr FinalKey kLinuxConsoleKeys[] = {
    {'A', F(1)}, {'B', F(2)}, {'C', F(3)}, {'D', F(4)}, {'E', F(5)},
};

struct NumberedKey {
  int number;
  ExtendedKey key;
};

// ESC [ n ~ and ESC [ n ; modifiers ~.
constexpr NumberedKey kTildeKeys[] = {
    {1, kHome}, {2, kIns},  {3, kDel},  {4, kEnd},  {5, kPgUp}, {6, kPgDn},
    {7, kHome}, {8, kEnd},  {11, F(1)}, {12, F(2)}, {13, F(3)}, {14, F(4)},
    {15, F(5)}, {17, F(6)}, {18, F(7)}, {19, F(8)}, {20, F(9)}, {21, F(10)},
};

// Control characters whose keystroke is not the Ctrl-letter one: NUL is Ctrl-2, DEL is
// what terminals send for Backspace.
constexpr struct {
  uint8_t byte;
  BiosKeystroke key;
} kControlKeys[] = {
    {0x00, {0x03, 0x00}},
    {0x7F, {0x0E, 0x08}},
};

template <typename Table>
const ExtendedKey* FindFinal(const Table& table, char final) {
  for (const FinalKey& entry : table) {
    if (entry.final == final) return &entry.key;
  }
  return nullptr;
}

const ExtendedKey* FindNumbered(int number) {
  for (const NumberedKey& entry : kTildeKeys) {
    if (entry.number == number) return &entry.key;
  }
  return nullptr;
}

// xterm's modifier parameter is 1 plus the sum of Shift 1, Alt 2, Ctrl 4, Meta 8. Alt (or
// Meta) wins over Ctrl, Ctrl over Shift.
uint8_t ScanWithModifiers(const ExtendedKey& key, int modifiers) {
  const int held = modifiers > 1 ? modifiers - 1 : 0;
  if (held & (2 | 8)) return key.alt;
  if (held & 4) return key.ctrl;
  if (held & 1) return key.shift;
  return key.plain;
}

void Emit(TerminalInput::Kind kind, std::vector<TerminalInput>& out) {
  out.emplace_back();
  out.back().kind = kind;
}

void EmitKey(BiosKeystroke key, std::vector<TerminalInput>& out) {
  Emit(TerminalInput::Kind::kKey, out);
  out.back().key = key;
}

void EmitExtended(const ExtendedKey& key, int modifiers, std::vector<TerminalInput>& out) {
  EmitKey({ScanWithModifiers(key, modifiers), 0}, out);
}

// Alt with the key of printable character c: character 0 and the key's scan code, except the
// top row from 1 to =, whose Alt codes are 78h to 83h.
void EmitAlt(char c, std::vector<TerminalInput>& out) {
  uint8_t scan = ScanCodeForCharacter(uint8_t(c));
  if (scan == 0) return;
  if (scan >= 0x02 && scan <= 0x0D) scan = uint8_t(scan + 0x76);
  EmitKey({scan, 0}, out);
}

BiosKeystroke KeyForByte(uint8_t byte) {
  for (const auto& entry : kControlKeys) {
    if (entry.byte == byte) return entry.key;
  }
  return KeystrokeForCharacter(byte);
}

// The numeric parameters of a control sequence, split at ';'; of a parameter with
// sub-parameters ("5:1") only the first counts. An empty parameter is -1.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers(1, -1);
  bool in_sub_parameter = false;
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(-1);
      in_sub_parameter = false;
    } else if (c == ':') {
      in_sub_parameter = true;
    } else if (c >= '0' && c <= '9' && !in_sub_parameter) {
      int& n = numbers.back();
      n = n < 0 ? 0 : n;
      if (n < 10000) n = n * 10 + (c - '0');
    }
  }
  return numbers;
}

int ParameterOr(const std::vector<int>& numbers, size_t i, int fallback) {
  return i < numbers.size() && numbers[i] >= 0 ? numbers[i] : fallback;
}

void InterpretCsi(std::string_view parameters, std::string_view intermediates, char final,
                  std::vector<TerminalInput>& out) {
  const char marker = parameters.empty() ? 0 : parameters[0];
  if (marker == '?') {
    const std::vector<int> numbers = Parameters(parameters.substr(1));
    if (intermediates.empty() && final == 'c') {
      Emit(TerminalInput::Kind::kDeviceAttributes, out);
    } else if (intermediates == "$" && final == 'y' && ParameterOr(numbers, 0, 0) == 2026) {
      const int state = ParameterOr(numbers, 1, 0);
      Emit(TerminalInput::Kind::kSynchronizedOutput, out);
      out.back().supported = state == 1 || state == 2;
    }
    return;
  }
  if (!intermediates.empty() || (marker >= '<' && marker <= '?')) return;
  const std::vector<int> numbers = Parameters(parameters);
  const int modifiers = ParameterOr(numbers, 1, 1);
  if (final == '~') {
    if (const ExtendedKey* key = FindNumbered(ParameterOr(numbers, 0, 0))) {
      EmitExtended(*key, modifiers, out);
    }
  } else if (const ExtendedKey* key = FindFinal(kFinalKeys, final)) {
    EmitExtended(*key, modifiers, out);
  }
}

// The parts of a control sequence after its introducer at `begin`: parameter bytes,
// intermediate bytes, one final byte. Returns the bytes used; 0 when cut off.
size_t ParseControlSequence(std::string_view s, size_t begin, bool ss3, Skip& skip,
                            std::vector<TerminalInput>& out) {
  size_t i = begin;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const size_t parameters_end = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i == s.size()) {
    if (s.size() <= kMaxControlSequence) return 0;
    skip = Skip::kControlSequence;
    return s.size();
  }
  if (s[i] < 0x40 || s[i] > 0x7E) return i;  // broken off: drop it, go on with this byte
  if (i > kMaxControlSequence) return i + 1;
  const std::string_view parameters = s.substr(begin, parameters_end - begin);
  if (!ss3) {
    InterpretCsi(parameters, s.substr(parameters_end, i - parameters_end), s[i], out);
  } else if (parameters_end == i) {
    // Some terminals put the modifiers of an SS3 key as its only parameter: ESC O 5 P.
    const std::vector<int> numbers = Parameters(parameters);
    if (const ExtendedKey* key = FindFinal(kFinalKeys, s[i])) {
      EmitExtended(*key, ParameterOr(numbers, numbers.size() - 1, 1), out);
    }
  }
  return i + 1;
}

size_t ParseCsi(std::string_view s, Skip& skip, std::vector<TerminalInput>& out) {
  if (s.size() > 2 && s[2] == '[') {
    if (s.size() < 4) return 0;
    if (const ExtendedKey* key = FindFinal(kLinuxConsoleKeys, s[3])) EmitExtended(*key, 1, out);
    return 4;
  }
  return ParseControlSequence(s, 2, false, skip, out);
}

size_t ParseSs3(std::string_view s, Skip& skip, std::vector<TerminalInput>& out) {
  if (s.size() < 3) return 0;
  if (s[2] < 0x20 || s[2] > 0x7E) {  // not a sequence: Alt+O, then this byte
    EmitAlt('O', out);
    return 2;
  }
  return ParseControlSequence(s, 2, true, skip, out);
}

// OSC 4 ; index ; colour, the reply to a palette query.
void InterpretOsc(std::string_view text, std::vector<TerminalInput>& out) {
  if (text.substr(0, 2) != "4;") return;
  text.remove_prefix(2);
  int index = 0;
  size_t i = 0;
  while (i < text.size() && i < 4 && text[i] >= '0' && text[i] <= '9') {
    index = index * 10 + (text[i++] - '0');
  }
  if (i == 0 || i >= text.size() || text[i] != ';' || i + 1 == text.size()) return;
  Emit(TerminalInput::Kind::kPaletteColour, out);
  out.back().index = index;
  out.back().colour = std::string(text.substr(i + 1));
}

// ESC ] text, ended by BEL or ESC \. Returns the bytes used; 0 when cut off.
size_t ParseOsc(std::string_view s, Skip& skip, std::vector<TerminalInput>& out) {
  for (size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    if (c == kBell) {
      if (i <= kMaxStringSequence) InterpretOsc(s.substr(2, i - 2), out);
      return i + 1;
    }
    if (c == kEsc) {
      if (i + 1 == s.size()) return 0;
      if (s[i + 1] != '\\') return i;  // broken off by another sequence
      if (i <= kMaxStringSequence) InterpretOsc(s.substr(2, i - 2), out);
      return i + 2;
    }
    if (uint8_t(c) < 0x20) return i;
  }
  if (s.size() <= kMaxStringSequence) return 0;
  skip = Skip::kString;
  return s.size();
}

size_t ParseEscape(std::string_view s, Skip& skip, std::vector<TerminalInput>& out) {
  if (s.size() < 2) return 0;
  switch (s[1]) {
    case '[':
      return ParseCsi(s, skip, out);
    case 'O':
      return ParseSs3(s, skip, out);
    case ']':
      return ParseOsc(s, skip, out);
    case '\\':  // the end of a string whose start was dropped
      return 2;
    default:
      break;
  }
  if (s[1] >= 0x20 && s[1] <= 0x7E) {
    EmitAlt(s[1], out);
    return 2;
  }
  EmitKey(KeyForByte(0x1B), out);  // Esc, then whatever follows on its own
  return 1;
}

// Decodes one key or sequence at the start of s. Returns the bytes used; 0 when cut off.
size_t ParseOne(std::string_view s, Skip& skip, std::vector<TerminalInput>& out) {
  const uint8_t byte = uint8_t(s[0]);
  if (byte == uint8_t(kEsc)) return ParseEscape(s, skip, out);
  if (byte < 0x80) {
    EmitKey(KeyForByte(byte), out);
    return 1;
  }
  char32_t code_point;
  const int length = pc::DecodeUtf8(s, code_point);
  if (length == 0) return 0;
  if (length < 0) return 1;
  const int code = pc::UnicodeToCp437(code_point);
  if (code >= 0) EmitKey(KeystrokeForCharacter(uint8_t(code)), out);
  return size_t(length);
}

// The bytes at the start of s that still belong to an overlong sequence being dropped;
// ends `skip` when the sequence ends there.
size_t Skipped(std::string_view s, Skip& skip) {
  size_t i = 0;
  if (skip == Skip::kControlSequence) {
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
    if (i == s.size()) return i;
    if (s[i] >= 0x40 && s[i] <= 0x7E) ++i;  // its final byte
  } else {
    while (i < s.size() && uint8_t(s[i]) >= 0x20) ++i;
    if (i == s.size()) return i;
    if (s[i] == kBell) ++i;  // a final ESC \ is dropped as a stray string end
  }
  skip = Skip::kNone;
  return i;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<TerminalInput>& out) {
  pending_ += bytes;
  const std::string_view s = pending_;
  size_t pos = 0;
  while (pos < s.size()) {
    if (skip_ != Skip::kNone) {
      pos += Skipped(s.substr(pos), skip_);
      continue;
    }
    const size_t used = ParseOne(s.substr(pos), skip_, out);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::Expire(std::vector<TerminalInput>& out) {
  if (pending_ == "\x1b") {
    EmitKey(KeyForByte(0x1B), out);
  } else if (pending_.size() == 2 && pending_[0] == kEsc) {
    EmitAlt(pending_[1], out);
  }
  pending_.clear();
  skip_ = Skip::kNone;
}
