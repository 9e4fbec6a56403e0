#include "host/headless/progress_line.h"

#include <unistd.h>

#include "host/posix/process_host.h"

namespace {

void WriteToStandardError(const std::string& text) {
  WriteAll(2, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

ProgressLine::ProgressLine() : terminal_(isatty(2) == 1) {}

// Carriage return, the text, then erase to the end of the line (ECMA-48 EL).
void ProgressLine::Show(const std::string& text) {
  if (!terminal_) return;
  WriteToStandardError("\r" + text + "\x1b[K");
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  WriteToStandardError("\r\x1b[K");
  shown_ = false;
}
