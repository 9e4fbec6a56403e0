#include "host/common/message_quote.h"

#include <cstdint>

#include "pc/cp437.h"

namespace {

void AppendHex(std::string& out, const char* prefix, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
}

// The characters that reorder text around them (Unicode's bidirectional controls): shown
// raw, U+202E would make the rest of the line read backwards.
bool IsBidiControl(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string QuoteForMessage(std::string_view value) {
  std::string out;
  size_t i = 0;
  while (i < value.size() && out.size() < kLongestQuote) {
    const uint8_t c = uint8_t(value[i]);
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\\') out += '\\';
      out += char(c);
      ++i;
      continue;
    }
    // A valid sequence of two to four bytes; a cut-off one is as invalid as a malformed one.
    char32_t code = 0;
    const int decoded = c >= 0x80 ? pc::DecodeUtf8(value.substr(i), code) : 0;
    const size_t length = decoded > 0 ? size_t(decoded) : 0;
    if (length && code >= 0xA0 && !IsBidiControl(code)) {
      out.append(value.substr(i, length));
    } else if (length) {
      AppendHex(out, "\\u", code, 4);  // a C1 or bidirectional control: terminals act on it
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      AppendHex(out, "\\x", c, 2);
    }
    i += length ? length : 1;
  }
  if (i < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
  return out;
}
