#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <optional>

#include "pc/cp437.h"

namespace {

using State = KeyDecoder::State;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBell = 0x07;

struct FinalKey {
  char final;
  PcKey key;
};

// CSI and SS3 sequences told apart by their final character: ESC [ A, ESC O A, ESC [ 1 ; 5 A.
// ESC [ Z is Shift+Tab.
constexpr FinalKey kFinalKeys[] = {
    {'A', PcKey::kUp},   {'B', PcKey::kDown}, {'C', PcKey::kRight}, {'D', PcKey::kLeft},
    {'H', PcKey::kHome}, {'F', PcKey::kEnd},  {'P', PcKey::kF1},    {'Q', PcKey::kF2},
    {'R', PcKey::kF3},   {'S', PcKey::kF4},   {'Z', PcKey::kTab},
};

// The Linux console's ESC [ [ A to ESC [ [ E.
constexpr FinalKey kLinuxConsoleKeys[] = {
    {'A', PcKey::kF1}, {'B', PcKey::kF2}, {'C', PcKey::kF3}, {'D', PcKey::kF4}, {'E', PcKey::kF5},
};

struct NumberedKey {
  int number;
  PcKey key;
};

// ESC [ n ~ and ESC [ n ; modifiers ~.
constexpr NumberedKey kTildeKeys[] = {
    {1, PcKey::kHome}, {2, PcKey::kIns},  {3, PcKey::kDel},  {4, PcKey::kEnd}, {5, PcKey::kPgUp},
    {6, PcKey::kPgDn}, {7, PcKey::kHome}, {8, PcKey::kEnd},  {11, PcKey::kF1}, {12, PcKey::kF2},
    {13, PcKey::kF3},  {14, PcKey::kF4},  {15, PcKey::kF5},  {17, PcKey::kF6}, {18, PcKey::kF7},
    {19, PcKey::kF8},  {20, PcKey::kF9},  {21, PcKey::kF10},
};

template <typename Table>
const PcKey* FindFinal(const Table& table, char final) {
  for (const FinalKey& entry : table) {
    if (entry.final == final) return &entry.key;
  }
  return nullptr;
}

const PcKey* FindNumbered(int number) {
  for (const NumberedKey& entry : kTildeKeys) {
    if (entry.number == number) return &entry.key;
  }
  return nullptr;
}

// xterm's modifier parameter is 1 plus the sum of Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as
// Alt).
HeldModifiers Held(int modifiers) {
  const int held = modifiers > 1 ? modifiers - 1 : 0;
  return {bool(held & 1), bool(held & 4), bool(held & (2 | 8))};
}

void EmitKey(BiosKeystroke key, std::vector<TerminalInput>& out) {
  out.emplace_back(key);
}

void EmitDown(PcKey key, HeldModifiers held, std::vector<TerminalInput>& out) {
  if (const std::optional<BiosKeystroke> keystroke = KeystrokeOfKeyDown(key, held, 0).keystroke) {
    EmitKey(*keystroke, out);
  }
}

void EmitExtended(PcKey key, int modifiers, std::vector<TerminalInput>& out) {
  HeldModifiers held = Held(modifiers);
  held.shift |= key == PcKey::kTab;  // the back tab is Tab with Shift
  EmitDown(key, held, out);
}

// Alt with the key of printable character c.
void EmitAlt(char c, std::vector<TerminalInput>& out) {
  if (const std::optional<PcKey> key = KeyForCharacter(uint8_t(c))) {
    EmitDown(*key, {.alt = true}, out);
  }
}

// Control characters whose keystroke is not the Ctrl-letter one: NUL is Ctrl-2, DEL is
// what terminals send for Backspace.
constexpr struct {
  uint8_t byte;
  PcKey key;
  HeldModifiers held;
} kControlKeys[] = {
    {0x00, PcKey::k2, {.ctrl = true}},
    {0x7F, PcKey::kBackspace, {}},
};

BiosKeystroke KeyForByte(uint8_t byte) {
  for (const auto& entry : kControlKeys) {
    if (entry.byte == byte) return *KeystrokeOfKeyDown(entry.key, entry.held, 0).keystroke;
  }
  return KeystrokeForCharacter(byte);
}

// A number of more than five digits, larger than any a reply of ours has.
constexpr int kTooLarge = 100000;

// The numeric parameters of a control sequence, split at ';'; of a parameter with
// sub-parameters ("5:1") only the first counts. An empty parameter is -1, one of more than
// five digits kTooLarge.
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
      n = n < 10000 ? n * 10 + (c - '0') : kTooLarge;
    }
  }
  return numbers;
}

int ParameterOr(const std::vector<int>& numbers, size_t i, int fallback) {
  return i < numbers.size() && numbers[i] >= 0 ? numbers[i] : fallback;
}

// A cursor position report, ESC [ row ; column R, has the form of F3 with modifiers, which
// xterm sends as ESC [ 1 ; modifiers R (2 to 16); any other row or column is a report.
bool IsPositionReport(const std::vector<int>& numbers) {
  if (numbers.size() != 2 || numbers[0] < 0 || numbers[1] < 0) return false;
  return numbers[0] != 1 || numbers[1] < 2 || numbers[1] > 16;
}

// The primary device attributes: the terminal's class, then its attributes. From the VT220's
// class (62) on, 4 is sixel graphics; a VT100 or VT132 reply (1, 4, 6) has other fields.
bool HasSixel(const std::vector<int>& numbers) {
  return numbers[0] >= 62 && std::find(numbers.begin() + 1, numbers.end(), 4) != numbers.end();
}

// A window report, CSI n ; height ; width t, with the sizes in pixels of the text area (4) or
// of a cell (6). Other reports, and these with a number missing, too long or too many, are
// dropped.
void InterpretWindowReport(const std::vector<int>& numbers, std::vector<TerminalInput>& out) {
  if (numbers.size() != 3) return;
  for (const int n : numbers) {
    if (n < 0 || n >= kTooLarge) return;
  }
  const int height = numbers[1], width = numbers[2];
  if (numbers[0] == 4) out.emplace_back(TextAreaSizeReply{width, height});
  if (numbers[0] == 6) out.emplace_back(CellSizeReply{width, height});
}

void InterpretCsi(std::string_view parameters, std::string_view intermediates, char final,
                  std::vector<TerminalInput>& out) {
  const char marker = parameters.empty() ? 0 : parameters[0];
  if (marker == '?') {
    const std::vector<int> numbers = Parameters(parameters.substr(1));
    if (intermediates.empty() && final == 'c') {
      out.emplace_back(DeviceAttributesReply{HasSixel(numbers)});
    } else if (intermediates == "$" && final == 'y' && ParameterOr(numbers, 0, 0) == 2026) {
      const int state = ParameterOr(numbers, 1, 0);
      out.emplace_back(SynchronizedOutputReply{state == 1 || state == 2});
    }
    return;
  }
  if (!intermediates.empty() || (marker >= '<' && marker <= '?')) return;
  const std::vector<int> numbers = Parameters(parameters);
  // Window reports and window operations end in t: none is a key, whatever its parameters.
  if (final == 't') {
    InterpretWindowReport(numbers, out);
    return;
  }
  const int modifiers = ParameterOr(numbers, 1, 1);
  if (final == 'R' && IsPositionReport(numbers)) return;
  if (final == '~') {
    if (const PcKey* key = FindNumbered(ParameterOr(numbers, 0, 0))) {
      EmitExtended(*key, modifiers, out);
    }
  } else if (const PcKey* key = FindFinal(kFinalKeys, final)) {
    EmitExtended(*key, modifiers, out);
  }
}

// The SS3 form of a key, ESC O final; some terminals put the modifiers of an SS3 key as its
// only parameter: ESC O 5 P.
void InterpretSs3(std::string_view parameters, char final, std::vector<TerminalInput>& out) {
  const std::vector<int> numbers = Parameters(parameters);
  if (const PcKey* key = FindFinal(kFinalKeys, final)) {
    EmitExtended(*key, ParameterOr(numbers, numbers.size() - 1, 1), out);
  }
}

// The value of `digits`, 1 to `most` decimal digits (at most 9); -1 if it is not that.
int Number(std::string_view digits, size_t most) {
  if (digits.empty() || digits.size() > most) return -1;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A number of up to four digits at the start of `text`, then ';', which are taken off; -1
// when there is none.
int LeadingNumber(std::string_view& text) {
  const size_t end = text.find(';');
  const int n = end == std::string_view::npos ? -1 : Number(text.substr(0, end), 4);
  if (n >= 0) text.remove_prefix(end + 1);
  return n;
}

// The body of an OSC string: OSC 4 ; index ; colour answers a palette query, OSC 11 ; colour
// the query for the default background.
void InterpretOsc(std::string_view text, std::vector<TerminalInput>& out) {
  const int command = LeadingNumber(text);
  if (command == 11 && !text.empty() && text != "?") {
    out.emplace_back(BackgroundColourReply{std::string(text)});
    return;
  }
  if (command != 4) return;
  const int index = LeadingNumber(text);
  if (index < 0 || text.empty() || text == "?") return;
  out.emplace_back(PaletteColourReply{index, std::string(text)});
}

// The body of an APC string: a kitty graphics reply is G, its keys (key=value, split at ','),
// ';' and the message. Of the keys only the image's i= counts; a reply without it, or with one
// that is no number of up to nine digits, is dropped.
void InterpretApc(std::string_view text, std::vector<TerminalInput>& out) {
  if (text.empty() || text[0] != 'G') return;
  const size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return;
  std::string_view keys = text.substr(1, semicolon - 1);
  int image = -1;
  while (!keys.empty()) {
    const size_t comma = keys.find(',');
    const std::string_view key = keys.substr(0, comma);
    keys.remove_prefix(comma == std::string_view::npos ? keys.size() : comma + 1);
    if (key.substr(0, 2) != "i=") continue;
    image = Number(key.substr(2), 9);
    if (image < 0) return;
  }
  if (image < 0) return;
  out.emplace_back(KittyGraphicsReply{image, text.substr(semicolon + 1) == "OK"});
}

bool IsParameterByte(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediateByte(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

}  // namespace

// One byte at a time, so that how the input is split into reads changes nothing: what a
// byte means depends only on the state the bytes before it left.
void KeyDecoder::Feed(std::string_view bytes, std::vector<TerminalInput>& out) {
  for (const char c : bytes) Step(uint8_t(c), out);
}

void KeyDecoder::Start(State state) {
  state_ = state;
  body_.clear();
  dropped_ = false;
}

void KeyDecoder::Keep(uint8_t byte, size_t limit) {
  if (body_.size() < limit) {
    body_ += char(byte);
  } else {
    dropped_ = true;
  }
}

void KeyDecoder::Step(uint8_t byte, std::vector<TerminalInput>& out) {
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        Start(State::kEscape);
      } else if (byte < 0x80) {
        EmitKey(KeyForByte(byte), out);
      } else {
        Start(State::kCharacter);
        StepCharacter(byte, out);
      }
      return;
    case State::kCharacter:
      StepCharacter(byte, out);
      return;
    case State::kEscape:
      StepEscape(byte, out);
      return;
    case State::kControlSequence:
    case State::kSs3:
      StepControlSequence(byte, out);
      return;
    case State::kLinuxFunctionKey:
      Start(State::kGround);
      if (const PcKey* key = FindFinal(kLinuxConsoleKeys, char(byte))) {
        EmitExtended(*key, 1, out);
      }
      return;
    case State::kOsc:
    case State::kOtherString:
      if (byte == kBell) {
        EndString(out);
      } else if (byte == kEsc) {
        state_ = state_ == State::kOsc ? State::kOscEscape : State::kOtherStringEscape;
      } else {
        Keep(byte, kMaxStringSequence);
      }
      return;
    case State::kOscEscape:
    case State::kOtherStringEscape:
      // ESC \ ends the string. Some terminals end it with a lone ESC, which is then followed
      // by the next reply's ESC or by whatever comes next.
      state_ = state_ == State::kOscEscape ? State::kOsc : State::kOtherString;
      EndString(out);
      if (byte == '\\') return;
      Start(State::kEscape);
      if (byte != kEsc) StepEscape(byte, out);
      return;
  }
}

void KeyDecoder::StepCharacter(uint8_t byte, std::vector<TerminalInput>& out) {
  body_ += char(byte);
  char32_t code_point;
  const int length = pc::DecodeUtf8(body_, code_point);
  if (length == 0) return;  // more to come
  const std::string rest = length < 0 ? body_.substr(1) : "";
  Start(State::kGround);
  if (length > 0) {
    const int code = pc::UnicodeToCp437(code_point);
    if (code >= 0) EmitKey(KeystrokeForCharacter(uint8_t(code)), out);
    return;
  }
  // Not a character: its first byte is dropped, the rest is read again.
  for (const char c : rest) Step(uint8_t(c), out);
}

void KeyDecoder::StepEscape(uint8_t byte, std::vector<TerminalInput>& out) {
  switch (byte) {
    case '[':
      Start(State::kControlSequence);
      return;
    case 'O':
      Start(State::kSs3);
      return;
    case ']':
      Start(State::kOsc);
      return;
    case 'P':  // DCS
    case '_':  // APC
      Start(State::kOtherString);
      introducer_ = char(byte);
      return;
    case '\\':  // the end of a string whose start was dropped
      Start(State::kGround);
      return;
    case kEsc:  // Esc, and a new sequence
      EmitKey(KeyForByte(kEsc), out);
      return;
    default:
      break;
  }
  Start(State::kGround);
  if (byte >= 0x20 && byte <= 0x7E) {
    EmitAlt(char(byte), out);
    return;
  }
  EmitKey(KeyForByte(kEsc), out);  // Esc, then this byte on its own
  Step(byte, out);
}

// Parameter bytes, intermediate bytes, one final byte. A sequence that breaks these rules or
// grows too long is dropped whole, up to its final byte; a control character breaks it off
// and counts on its own.
void KeyDecoder::StepControlSequence(uint8_t byte, std::vector<TerminalInput>& out) {
  const bool ss3 = state_ == State::kSs3;
  if (state_ == State::kControlSequence && body_.empty() && byte == '[' && !dropped_) {
    Start(State::kLinuxFunctionKey);
    return;
  }
  if (IsParameterByte(byte)) {
    if (!body_.empty() && IsIntermediateByte(uint8_t(body_.back()))) dropped_ = true;
    Keep(byte, kMaxControlSequence);
    return;
  }
  if (IsIntermediateByte(byte)) {
    if (ss3) {  // not a sequence: Alt+O, then this byte
      Start(State::kGround);
      EmitAlt('O', out);
      Step(byte, out);
      return;
    }
    Keep(byte, kMaxControlSequence);
    return;
  }
  const bool empty_ss3 = ss3 && body_.empty();
  if (!IsFinalByte(byte)) {
    Start(State::kGround);
    if (empty_ss3) EmitAlt('O', out);
    Step(byte, out);
    return;
  }
  const bool dropped = dropped_;
  const std::string body = std::move(body_);
  Start(State::kGround);
  if (dropped) return;
  if (ss3) {
    InterpretSs3(body, char(byte), out);
    return;
  }
  size_t parameters_end = 0;
  while (parameters_end < body.size() && IsParameterByte(uint8_t(body[parameters_end]))) {
    ++parameters_end;
  }
  const std::string_view view = body;
  InterpretCsi(view.substr(0, parameters_end), view.substr(parameters_end), char(byte), out);
}

void KeyDecoder::EndString(std::vector<TerminalInput>& out) {
  if (!dropped_ && state_ == State::kOsc) InterpretOsc(body_, out);
  if (!dropped_ && state_ == State::kOtherString && introducer_ == '_') InterpretApc(body_, out);
  Start(State::kGround);
}

void KeyDecoder::Expire(std::vector<TerminalInput>& out) {
  switch (state_) {
    case State::kEscape:
      EmitKey(KeyForByte(kEsc), out);
      break;
    case State::kControlSequence:
    case State::kSs3:
    case State::kOsc:
    case State::kOtherString:
      // Only the introducer came: Alt with its key.
      if (body_.empty() && !dropped_) {
        const char introducer = state_ == State::kControlSequence ? '['
                                : state_ == State::kSs3           ? 'O'
                                : state_ == State::kOsc           ? ']'
                                                                  : introducer_;
        EmitAlt(introducer, out);
      }
      break;
    default:
      break;
  }
  Start(State::kGround);
}
