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

// The shape kind given on the command line: the low 8 bits of the integer value of the first
// argument in the program segment prefix's command tail, 0 when it does not convert. Leaves
// `kind` as it is and returns false when there is no argument.
bool ShapeKindFromCommandLine(uint8_t& kind);
