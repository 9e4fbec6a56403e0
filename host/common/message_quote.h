// A user's value (an argument, a file name, an environment variable) made safe to show in a
// one-line message on a terminal: it can neither end the line nor send the terminal a control
// sequence.
#pragma once

#include <string>
#include <string_view>

// `value` with every control character (C0, DEL and, written in UTF-8, C1), every byte that
// isn't part of valid UTF-8 and every backslash written as an escape: \n, \t, \r, \\, \x1b,
// \xff, \u009b. Printable ASCII and valid UTF-8 pass unchanged.
std::string QuoteForMessage(std::string_view value);
