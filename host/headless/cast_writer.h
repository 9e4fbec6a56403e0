// The asciicast format (version 2): one JSON object as the header line, then one JSON array
// [time, "o", text] per line for each piece of output, the time in seconds since the start
// and the text the terminal's bytes as a JSON string. Players decode the file as UTF-8.
//
// It follows asciinema's document "asciicast file format (version 2)": "Header" (version,
// width, height, title) and "Event stream" (output events, code "o"). The JSON strings follow
// RFC 8259, section 7 (the quotation mark, the reverse solidus and U+0000 to U+001F escaped),
// and valid UTF-8 is what RFC 3629, section 3, defines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends `bytes` to `out` as the inside of a JSON string: the quote, the backslash and the
// control characters U+0000 to U+001F escaped, valid UTF-8 as it is, and each invalid part
// of it (a stray continuation byte, an overlong form, a surrogate, a sequence broken off by
// another byte) as one U+FFFD, as a terminal shows it. With `more_follows`, a sequence cut
// off by the end of `bytes` is not appended: the return value says how many bytes at the end
// that is, to be given again with the next bytes. Without it, such an end is one U+FFFD.
size_t AppendJsonText(std::string& out, std::string_view bytes, bool more_follows);

// The time of retrace `retrace`, `retrace` x 1001 / 60000 s, in seconds to the microsecond.
std::string CastTime(uint32_t retrace);

// The header line of a recording of a terminal of `columns` x `rows` cells.
std::string CastHeader(int columns, int rows, std::string_view title);

// The event lines of one recording.
class CastEvents {
 public:
  // The line of an output event of `bytes` at the time of retrace `retrace`. A UTF-8
  // sequence cut off at the end waits for the next event, or with `last` is one U+FFFD.
  // Empty when nothing is complete yet.
  std::string Output(uint32_t retrace, std::string_view bytes, bool last);

 private:
  std::string carried_;  // the start of a sequence that the last event cut off
};
