#include "host/common/text_screen.h"

#include "pc/cp437.h"

std::string TextScreenUtf8(const pc::DisplayView& view) {
  std::string out;
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      pc::AppendUtf8(out, pc::Cp437ToUnicode(view.text[(row * pc::kTextColumns + column) * 2]));
    }
    out += '\n';
  }
  return out;
}

void AppendTeletypeForTerminal(std::string& out, std::string_view cp437, int& column) {
  for (const char c : cp437) {
    switch (uint8_t(c)) {
      case 0x07:
        break;
      case 0x08:
        if (column > 0) --column, out += '\b';
        break;
      case 0x0A:
        out += '\n';
        break;
      case 0x0D:
        column = 0;
        out += '\r';
        break;
      default:
        pc::AppendUtf8(out, pc::Cp437ToUnicode(uint8_t(c)));
        if (++column == pc::kTextColumns) {
          column = 0;
          out += "\r\n";
        }
    }
  }
}
