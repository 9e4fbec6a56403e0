#include "tests/support/terminal_answers.h"

#include <array>
#include <cstdio>
#include <vector>

std::string EntryColour(int i) {
  char colour[32];
  std::snprintf(colour, sizeof colour, "rgb:%04x/1234/abcd", i * 0x1111);
  return colour;
}

namespace {

// Each OSC and APC string in `text` as "]" or "_" and its body (up to BEL or ESC \), and each
// control sequence's text as "[" parameters final, in order.
std::vector<std::string> Sequences(std::string_view text) {
  std::vector<std::string> found;
  for (size_t at = text.find('\x1b'); at != std::string_view::npos && at + 1 < text.size();
       at = text.find('\x1b', at + 1)) {
    if (text[at + 1] == ']' || text[at + 1] == '_') {
      const size_t end = text.find_first_of("\a\x1b", at + 2);
      if (end == std::string_view::npos) break;
      found.emplace_back(text.substr(at + 1, end - at - 1));
      at = end;
    } else if (text[at + 1] == '[') {
      size_t end = at + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end == text.size()) break;
      found.emplace_back(text.substr(at + 1, end - at));
      at = end;
    }
  }
  return found;
}

std::string Report(int number, int height, int width) {
  return "\x1b[" + std::to_string(number) + ";" + std::to_string(height) + ";" +
         std::to_string(width) + "t";
}

}  // namespace

std::string Answer(std::string_view queries, const TerminalAnswers& terminal) {
  std::array<std::string, 16> palette;
  for (int i = 0; i < 16; ++i) palette[size_t(i)] = EntryColour(i);
  std::array<bool, 16> queried{};
  std::vector<int> answers;  // the entries answered, their colours read at the end
  std::string reply;
  auto flush = [&] {
    for (const int i : answers) {
      reply += "\x1b]4;" + std::to_string(i) + ";" + palette[size_t(i)] + terminal.reply_end;
    }
    answers.clear();
  };
  for (const std::string& s : Sequences(queries)) {
    int entry = -1;
    char colour[64] = {};
    if (std::sscanf(s.c_str(), "]4;%d;%63s", &entry, colour) == 2 && entry >= 0 && entry < 16) {
      if (!terminal.palette) continue;
      if (std::string_view(colour) != "?") {
        if (terminal.change != PaletteChange::kIgnored) palette[size_t(entry)] = colour;
        continue;
      }
      if (terminal.change == PaletteChange::kUnanswered && queried[size_t(entry)]) continue;
      queried[size_t(entry)] = true;
      answers.push_back(entry);
      if (terminal.change != PaletteChange::kShownEverywhere) flush();
    } else if (s == "]11;?") {
      if (!terminal.background.empty())
        reply += "\x1b]11;" + terminal.background + terminal.reply_end;
    } else if (s == "[?2026$p") {
      if (terminal.palette) reply += "\x1b[?2026;2$y";
    } else if (s.rfind("_G", 0) == 0) {
      // The answer names the image as the command did.
      const size_t id = s.find("i=");
      if (!terminal.kitty.empty() && id != std::string::npos) {
        reply += "\x1b_Gi=" + s.substr(id + 2, s.find_first_of(",;", id) - id - 2) + ";" +
                 terminal.kitty + "\x1b\\";
      }
    } else if (s == "[16t") {
      const CellPixels& cell = terminal.pixels.cell;
      if (cell.Known()) reply += Report(6, cell.height, cell.width);
    } else if (s == "[14t") {
      const PixelReports& p = terminal.pixels;
      if (p.area_width > 0) reply += Report(4, p.area_height, p.area_width);
    } else if (s == "[c") {
      flush();
      reply += terminal.raw_replies;
      reply += terminal.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
    }
  }
  flush();
  return reply;
}
