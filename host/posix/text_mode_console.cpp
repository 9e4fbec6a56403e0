#include "host/posix/text_mode_console.h"

#include "host/common/text_screen.h"
#include "host/posix/ascii_text.h"
#include "host/posix/process_host.h"
#include "pc/machine.h"

void TextModeStream::Begin(std::string& out) {
  active_ = true;
  printed_ = 0;
  column_ = 0;
  out += "\x1b[H\x1b[2J";
}

void TextModeStream::AppendNew(std::string& out) {
  if (!active_) return;
  const std::string& written = pc::TextModeOutput();
  if (printed_ >= written.size()) return;
  std::string text;
  AppendTeletypeForTerminal(text, std::string_view(written).substr(printed_), column_);
  printed_ = written.size();
  out += ascii_ ? AsciiText(text) : text;
}

void TextModeConsole::Begin() {
  std::string clear;
  stream_.Begin(clear);
  Write(clear);
}

void TextModeConsole::Flush() {
  if (fd_ < 0) return;
  std::string text;
  stream_.AppendNew(text);
  Write(text);
}

void TextModeConsole::Write(const std::string& bytes) const {
  if (fd_ < 0 || bytes.empty()) return;
  WriteAll(fd_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
