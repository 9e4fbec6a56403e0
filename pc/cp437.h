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
// `code_point`; returns 0 when `text` ends within a sequence that could still be valid, and
// -1 when it is malformed (a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF, a sequence broken off by another byte), which is known from the first
// byte that can't continue it. For 0 and -1, `broken_length` gets how many bytes the broken
// part is: those that began the sequence validly, at least 1 for -1 (the byte that broke it
// off begins the next); a reader shows one U+FFFD for them.
int DecodeUtf8(std::string_view text, char32_t& code_point, size_t* broken_length = nullptr);

}  // namespace pc
