// The program's first command-line argument and its conversion to an integer.
#pragma once

#include <cstdint>
#include <string_view>

// The first argument of the DOS command tail: the first run of characters above 32. Empty
// when there is none.
std::string_view FirstArgument(const uint8_t* command_tail);

// Reads text as a signed 32-bit integer: optional leading blanks, an optional sign, then
// "$" and hexadecimal digits or decimal digits, and nothing after them. Returns false when
// the text is not such a number or lies outside the 32-bit range.
bool TextToInteger(std::string_view text, int32_t& value);
