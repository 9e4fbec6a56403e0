#include "host/posix/text_mode_console.h"

#include <string>

#include "host/common/text_screen.h"
#include "host/posix/ascii_text.h"
#include "host/posix/process_host.h"
#include "pc/machine.h"

void TextModeConsole::Begin() {
  active_ = true;
  printed_ = 0;
  column_ = 0;
  if (fd_ < 0) return;
  static constexpr char kClear[] = "\x1b[H\x1b[2J";
  WriteAll(fd_, reinterpret_cast<const uint8_t*>(kClear), sizeof kClear - 1);
}

void TextModeConsole::Flush() {
  if (!active_ || fd_ < 0) return;
  const std::string& written = pc::TextModeOutput();
  if (printed_ >= written.size()) return;
  std::string out;
  AppendTeletypeForTerminal(out, std::string_view(written).substr(printed_), column_);
  printed_ = written.size();
  if (ascii_) out = AsciiText(out);
  WriteAll(fd_, reinterpret_cast<const uint8_t*>(out.data()), out.size());
}
