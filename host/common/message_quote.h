// A user's value (an argument, a file name, an environment variable) made safe to show in a
// one-line message on a terminal: it can neither end the line nor send the terminal a control
// sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `value` with every control character (C0, DEL and, written in UTF-8, C1 and the
// bidirectional controls U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), every
// byte that isn't part of valid UTF-8 and every backslash written as an escape: \n, \t, \r,
// \\, \x1b, \xff, \u009b, \u202e. Printable ASCII and valid UTF-8 pass unchanged. A value
// whose quoted form would pass kLongestQuote bytes is cut after the character or escape that
// reaches it and ends in "... (N bytes)", N being the whole value's length, so that a message
// stays one line a person reads.
std::string QuoteForMessage(std::string_view value);

constexpr size_t kLongestQuote = 160;
