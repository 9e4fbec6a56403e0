/*
 * Turns the DOS command tail into a shape number in stages. FirstArgument cuts out a view of the
 * tail's own bytes, TextToInteger parses that view, and ShapeKindFromCommandLine joins the two and
 * keeps the low byte. The view copies nothing, so the tail must stay unchanged while it is in use.
 */
#include "main/argument.h"

#include "pc/pc.h"

std::string_view FirstArgument(const uint8_t* command_tail) {
  const char* chars = reinterpret_cast<const char*>(command_tail + 1);
  const uint8_t length = command_tail[0];
  uint8_t start = 0;
  while (start < length && uint8_t(chars[start]) <= 32) ++start;
  uint8_t end = start;
  while (end < length && uint8_t(chars[end]) > 32) ++end;
  return std::string_view(chars + start, end - start);
}

namespace {

int DigitValue(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool TextToInteger(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  // Catches blank text, a lone sign and a lone "$", which the digit loop would otherwise accept as
  // 0.
  if (i == text.size()) return false;

  // Decimal magnitudes may reach 2^31 (for -2147483648), hexadecimal ones 2^32 - 1.
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  const uint64_t base = hexadecimal ? 16 : 10;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hexadecimal);
    if (digit < 0) return false;
    magnitude = magnitude * base + uint64_t(digit);
    // Testing after each digit keeps magnitude below 2^36, so the 64-bit value cannot wrap however
    // long the text is.
    if (magnitude > limit) return false;
  }
  const uint32_t bits = uint32_t(magnitude);
  value = int32_t(negative ? 0u - bits : bits);  // two's complement negation, modulo 2^32
  return true;
}

bool ShapeKindFromCommandLine(uint8_t& kind) {
  const uint8_t* psp = pc::ProgramSegmentPrefix();
  const std::string_view argument = FirstArgument(psp + 0x80);
  if (argument.empty()) return false;
  int32_t value = 0;
  if (!TextToInteger(argument, value)) value = 0;
  // 257 gives 1 and -1 gives 255.
  kind = uint8_t(uint32_t(value) & 0xFF);
  return true;
}
