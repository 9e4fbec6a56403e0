// The picture generator's checks on any file. A file is refused with a one-line message that
// names the line (1 to 21) where a line is at fault, or it gives 21 rows of 80 codes, none a
// control that the teletype acts on, that make a picture again when written back as UTF-8:
// the same codes, accepted once more.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "tools/adscreen_picture.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& message) {
  std::fprintf(stderr, "adscreen picture: %s: %s\n", what, message.c_str());
  std::abort();
}

void CheckRefusal(const std::string& message, size_t lines) {
  if (message.find('\n') != std::string::npos) Fail("a message of more than one line", message);
  if (message.rfind(": ", 0) == 0) {
    if (lines == kPictureRows) Fail("the number of lines refused", message);
    return;
  }
  int line = 0;
  if (std::sscanf(message.c_str(), ":%d:", &line) != 1 || line < 1 || line > kPictureRows) {
    Fail("a message that names no line of the picture", message);
  }
}

void CheckPicture(const std::vector<std::vector<uint8_t>>& rows) {
  if (rows.size() != kPictureRows) Fail("a picture of another height", "");
  std::vector<std::string> lines;
  for (const std::vector<uint8_t>& row : rows) {
    if (row.size() != kPictureColumns) Fail("a row of another width", "");
    std::string line;
    for (const uint8_t code : row) {
      // The intro prints the picture through the teletype, which acts on these.
      if (code == 0x07 || code == 0x08 || code == 0x0A || code == 0x0D) {
        Fail("a teletype control in the picture", "");
      }
      pc::AppendUtf8(line, pc::Cp437ToUnicode(code));
    }
    lines.push_back(line);
  }
  std::vector<std::vector<uint8_t>> again;
  std::string error;
  if (!DecodePicture(lines, again, error)) Fail("the picture written back is refused", error);
  if (again != rows) Fail("the picture written back reads differently", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> lines = ReadPictureLines(file);
  std::vector<std::vector<uint8_t>> rows;
  if (std::string error; DecodePicture(lines, rows, error)) {
    CheckPicture(rows);
  } else {
    CheckRefusal(error, lines.size());
  }
  return 0;
}
