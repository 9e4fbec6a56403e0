#include "host/headless/cast_writer.h"

#include <cinttypes>
#include <cstdio>

#include "pc/cp437.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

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
    char32_t code_point;
    size_t broken = 0;
    const int length = pc::DecodeUtf8(bytes.substr(i), code_point, &broken);
    if (length > 0) {
      out.append(bytes.substr(i, size_t(length)));
      i += size_t(length);
    } else if (length == 0 && more_follows) {
      return broken;  // cut off by the end: the rest comes with the next bytes
    } else {
      out += kReplacement;  // one for the bytes that began the sequence
      i += broken;
    }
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
