#include "tools/adscreen_picture.h"

#include <cstdio>
#include <string_view>

#include "pc/cp437.h"

namespace {

// Besides letters and digits: blank, & ( ) + , . / :, the four suits, the middle dot and the
// single-line box-drawing pieces.
constexpr int kOtherGlyphs[] = {' ',  '&',  '(',  ')',  '+',  ',',  '.',  '/',
                                ':',  0x03, 0x04, 0x05, 0x06, 0xFA, 0xB3, 0xBF,
                                0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xD9, 0xDA};

bool AllowedGlyph(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) return true;
  if (code >= '0' && code <= '9') return true;
  for (int glyph : kOtherGlyphs) {
    if (code == glyph) return true;
  }
  return false;
}

bool TeletypeControl(int code) {
  return code == 0x07 || code == 0x08 || code == 0x0A || code == 0x0D;
}

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
  return text;
}

// Decodes one line into CP437 codes; false with the reason in `error` ("column: reason" or a
// reason for the whole line).
bool DecodeLine(const std::string& line, std::vector<uint8_t>& codes, std::string& error) {
  std::string_view rest = line;
  while (!rest.empty()) {
    const std::string column = std::to_string(codes.size() + 1) + ": ";
    char32_t c;
    const int length = pc::DecodeUtf8(rest, c);
    if (length <= 0) {
      error = column + "malformed UTF-8";
      return false;
    }
    rest.remove_prefix(size_t(length));
    if (c == U'\r') {
      error = column + "carriage return (the file must have LF line ends)";
      return false;
    }
    const int code = pc::UnicodeToCp437(c);
    if (code < 0) {
      error = column + CodePoint(c) + " has no code page 437 code";
      return false;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02Xh", code);
    if (TeletypeControl(code)) {
      error = column + CodePoint(c) + " is CP437 " + hex +
              ", which the teletype acts on instead of drawing";
      return false;
    }
    if (!AllowedGlyph(code)) {
      error = column + CodePoint(c) + " (CP437 " + hex + ") is not one of the picture's glyphs";
      return false;
    }
    codes.push_back(uint8_t(code));
  }
  if (codes.size() != kPictureColumns) {
    error = " " + std::to_string(codes.size()) + " characters; every line must have " +
            std::to_string(kPictureColumns);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> ReadPictureLines(std::istream& file) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

bool DecodePicture(const std::vector<std::string>& lines, std::vector<std::vector<uint8_t>>& rows,
                   std::string& error) {
  if (lines.size() != kPictureRows) {
    error = ": " + std::to_string(lines.size()) + " lines; the picture must have " +
            std::to_string(kPictureRows);
    return false;
  }
  rows.assign(kPictureRows, {});
  for (int row = 0; row < kPictureRows; ++row) {
    if (std::string reason; !DecodeLine(lines[size_t(row)], rows[size_t(row)], reason)) {
      error = ":" + std::to_string(row + 1) + ":" + reason;
      return false;
    }
  }
  return true;
}
