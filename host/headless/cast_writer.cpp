#include "host/headless/cast_writer.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence that `lead` begins and the range of its second byte
// (which rules out overlong forms, surrogates and code points past U+10FFFF); 0 for a
// byte that begins none.
struct Lead {
  int length;
  uint8_t second_low, second_high;
};

Lead LeadOf(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

void AppendEscaped(std::string& out, uint8_t c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (c >= 0x20) {
    out += char(c);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

size_t AppendJsonText(std::string& out, std::string_view bytes, bool more_follows) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t c = uint8_t(bytes[i]);
    if (c < 0x80) {
      AppendEscaped(out, c);
      ++i;
      continue;
    }
    const Lead lead = LeadOf(c);
    if (lead.length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // The bytes that continue it validly; a sequence broken off after k of them is one
    // U+FFFD for those k, and the byte that broke it off is looked at anew.
    size_t k = 1;
    for (; k < size_t(lead.length) && i + k < bytes.size(); ++k) {
      const uint8_t next = uint8_t(bytes[i + k]);
      const uint8_t low = k == 1 ? lead.second_low : 0x80, high = k == 1 ? lead.second_high : 0xBF;
      if (next < low || next > high) break;
    }
    if (k == size_t(lead.length)) {
      out.append(bytes.substr(i, k));
    } else if (i + k == bytes.size() && more_follows) {
      return k;
    } else {
      out += kReplacement;
    }
    i += k;
  }
  return 0;
}

std::string CastTime(uint32_t retrace) {
  const uint64_t microseconds = (uint64_t(retrace) * 1001 * 1'000'000 + 30'000) / 60'000;
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64, microseconds / 1'000'000,
                microseconds % 1'000'000);
  return text;
}

std::string CastHeader(int columns, int rows, std::string_view title) {
  std::string line = "{\"version\": 2, \"width\": " + std::to_string(columns) +
                     ", \"height\": " + std::to_string(rows) + ", \"title\": \"";
  AppendJsonText(line, title, false);
  return line + "\"}\n";
}

std::string CastEvents::Output(uint32_t retrace, std::string_view bytes, bool last) {
  const std::string text = carried_ + std::string(bytes);
  std::string json;
  const size_t cut_off = AppendJsonText(json, text, !last);
  carried_ = text.substr(text.size() - cut_off);
  if (json.empty()) return "";
  return "[" + CastTime(retrace) + ", \"o\", \"" + json + "\"]\n";
}
