// Golden files: output that tests compare byte for byte, kept under tests/golden/ as text
// that reads and diffs line by line. `ADINTRO_WRITE_GOLDEN=1` (what scripts/make-goldens.sh
// sets) makes the tests write them anew from what they produce instead.
#pragma once

#include <string>
#include <string_view>

// Terminal output as visible text: ESC as \e, a backslash as \\, other control bytes, bytes
// that are not UTF-8, a '#' that would begin a line (only comments begin with '#') and a
// space that would end one (editors trim those) as \xNN. Every escape sequence but a cursor
// move to the right begins a line, so that the characters sent after one cursor position
// stay together on one line.
std::string VisibleBytes(std::string_view bytes);

// Fails the test when `text` differs from the golden file `name` (a path under
// tests/golden/), showing the lines that differ; writes the file instead when
// ADINTRO_WRITE_GOLDEN is set.
void ExpectGolden(const std::string& name, const std::string& text);
