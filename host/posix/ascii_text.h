// Text for a terminal whose character set is not UTF-8: each character as the ASCII
// character that stands in for it. Box drawing becomes + - |, the card suits *, the middle
// dot ., a braille pattern the ASCII mark (. , : ' - | and the like) whose lit pixels lie
// closest to its dots, and
// any other character of code page 437 the ASCII character whose glyph is closest to its own.
#pragma once

#include <string>
#include <string_view>

char AsciiStandIn(char32_t c);
// `utf8` with every character above 7Fh replaced by its stand-in.
std::string AsciiText(std::string_view utf8);
