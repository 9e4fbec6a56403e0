#include "host/common/message_quote.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence of two to four bytes at s[i] (no overlong form, no
// surrogate, nothing above U+10FFFF), with its code point in `code`; 0 when there is none.
size_t Utf8SequenceAt(std::string_view s, size_t i, uint32_t& code) {
  const uint8_t lead = uint8_t(s[i]);
  size_t length;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const uint8_t next = uint8_t(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendHex(std::string& out, const char* prefix, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
}

}  // namespace

std::string QuoteForMessage(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    const uint8_t c = uint8_t(value[i]);
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\\') out += '\\';
      out += char(c);
      ++i;
      continue;
    }
    uint32_t code = 0;
    const size_t length = c >= 0x80 ? Utf8SequenceAt(value, i, code) : 0;
    if (length && code >= 0xA0) {
      out.append(value.substr(i, length));
    } else if (length) {
      AppendHex(out, "\\u", code, 4);  // a C1 control: terminals may act on it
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
  return out;
}
