// The intro's argument from any command line, through the program segment prefix that
// PowerOn fills: the first argument must be the first run of characters above 32 in the
// command tail that DOS keeps (126 characters after a leading blank), and its conversion must
// agree with a plain reading of the number rules, done here with 64-bit arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless/headless_host.h"
#include "main/argument.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

constexpr size_t kCommandTailMax = 126;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "argument: %s: \"%.*s\"\n", what, int(text.size()), text.data());
  std::abort();
}

std::string_view ExpectedArgument(std::string_view tail) {
  size_t start = 0;
  while (start < tail.size() && uint8_t(tail[start]) <= 32) ++start;
  size_t end = start;
  while (end < tail.size() && uint8_t(tail[end]) > 32) ++end;
  return tail.substr(start, end - start);
}

// Blanks, a sign, then "$" and hexadecimal digits or decimal digits, nothing else; the
// magnitude at most 2^32 - 1 in hexadecimal, 2^31 - 1 in decimal (2^31 when negative); the
// value negated modulo 2^32.
std::optional<int32_t> ExpectedValue(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  if (i == text.size()) return std::nullopt;
  const std::string_view digits = text.substr(i);
  const std::string_view allowed = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.find_first_not_of(allowed) != std::string_view::npos) return std::nullopt;
  const size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
  if (digits.size() - significant > 10) return std::nullopt;  // beyond 2^32 either way
  const uint64_t magnitude = std::strtoull(std::string(digits.substr(significant)).c_str(), nullptr,
                                           hexadecimal ? 16 : 10);
  const uint64_t limit = hexadecimal ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  if (magnitude > limit) return std::nullopt;
  const uint32_t bits = uint32_t(magnitude);
  return int32_t(negative ? 0u - bits : bits);
}

void CheckConversion(std::string_view text) {
  int32_t value = 0;
  const bool converted = TextToInteger(text, value);
  const std::optional<int32_t> expected = ExpectedValue(text);
  if (converted != expected.has_value()) Fail("converted where it shouldn't or the reverse", text);
  if (converted && value != *expected) Fail("converted to the wrong value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string command_line(reinterpret_cast<const char*>(data), size);
  HeadlessHost host;
  pc::PowerOn(host, command_line);
  const uint8_t* psp = pc::ProgramSegmentPrefix();
  const std::string tail =
      command_line.empty() ? "" : (" " + command_line).substr(0, kCommandTailMax);
  if (psp[0x80] != tail.size() || psp[0x81 + tail.size()] != 0x0D)
    Fail("a wrong command tail", command_line);
  const std::string_view argument = FirstArgument(psp + 0x80);
  if (argument != ExpectedArgument(tail)) Fail("a wrong first argument", command_line);
  CheckConversion(argument);
  CheckConversion(command_line);  // blanks and characters below 33 as well
  return 0;
}
