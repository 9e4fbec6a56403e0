// The text-mode screen as text: a dump of its cells, and the teletype's output turned into
// what a terminal prints for it.
#pragma once

#include <string>
#include <string_view>

#include "pc/machine.h"

// The 25 rows of the text screen, each exactly 80 characters in UTF-8 and a line feed.
std::string TextScreenUtf8(const pc::DisplayView& view);

// Appends to `out` the terminal form of CP437 teletype output: characters in UTF-8, the
// wrap after column 79 as CR LF, and CR, LF and BS as themselves (the bell is dropped).
// `column` carries the cursor column from one call to the next.
void AppendTeletypeForTerminal(std::string& out, std::string_view cp437, int& column);
