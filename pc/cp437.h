// Code page 437, the character set of the PC's BIOS font, and its Unicode equivalents. This
// is the one table that the font, the terminal host and every text dump use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode code point shown for each CP437 code. Code 00h shows as a blank, U+0020.
char32_t Cp437ToUnicode(uint8_t code);

// The CP437 code that shows a code point, or -1 when none does. U+0020 gives 20h.
int UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// Decodes the UTF-8 sequence at the start of `text`. Returns its length in bytes and sets
// `code_point`; returns 0 when the sequence is incomplete and -1 when it is malformed.
int DecodeUtf8(std::string_view text, char32_t& code_point);

}  // namespace pc
