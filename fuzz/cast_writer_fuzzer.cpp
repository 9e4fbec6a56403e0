// The asciicast's JSON text from any bytes: it is always a JSON string that a strict reader
// takes, ASCII comes back as it was, and splitting the bytes between two events (a UTF-8
// sequence cut off at the first one's end) gives the same text as one event.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/headless/cast_writer.h"
#include "tests/support/cast_json.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "cast writer: %s\n", what);
  std::abort();
}

// The text of an event line, [time, "o", text], as a strict reader decodes it.
std::string EventText(const std::string& line) {
  if (line.empty()) return "";
  JsonValue event;
  std::string error;
  Check(line.back() == '\n', "an event line without its line feed");
  Check(ParseJson(line, event, error), "an event line that is no JSON");
  Check(event.kind == JsonValue::Kind::kArray && event.items.size() == 3 &&
            event.items[2].kind == JsonValue::Kind::kString,
        "an event that is no [time, \"o\", text]");
  return event.items[2].text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the rest is split.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

  CastEvents whole;
  const std::string text = EventText(whole.Output(1, bytes, true));
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && uint8_t(c) < 0x80;
  if (ascii) Check(text == bytes, "ASCII that did not come back as it was");

  CastEvents parts;
  const std::string first = EventText(parts.Output(1, bytes.substr(0, split), false));
  const std::string second = EventText(parts.Output(2, bytes.substr(split), true));
  Check(first + second == text, "a split that changed the text");
  return 0;
}
