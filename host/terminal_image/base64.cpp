#include "host/terminal_image/base64.h"

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void AppendBase64(std::string_view bytes, std::string& out) {
  const size_t start = out.size();
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* digit = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = uint32_t(uint8_t(bytes[i])) << 16 |
                           uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    *digit++ = kDigits[group >> 18];
    *digit++ = kDigits[(group >> 12) & 63];
    *digit++ = kDigits[(group >> 6) & 63];
    *digit++ = kDigits[group & 63];
  }
  if (i < bytes.size()) {  // one or two bytes left: "=" pads the group
    const bool two = i + 1 < bytes.size();
    const uint32_t group =
        uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint8_t(bytes[i + 1]) << 8 : 0);
    *digit++ = kDigits[group >> 18];
    *digit++ = kDigits[(group >> 12) & 63];
    *digit++ = two ? kDigits[(group >> 6) & 63] : '=';
    *digit++ = '=';
  }
}
