// The checks that make_adscreen makes of the picture's text, for the generator and its fuzz
// harness: 21 lines of 80 characters in UTF-8, each character one with a code page 437
// code that the teletype draws (not 07h, 08h, 0Ah, 0Dh) and a glyph of the picture's style.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

constexpr int kPictureRows = 21;
constexpr int kPictureColumns = 80;

// The file's lines, split at LF as std::getline splits them.
std::vector<std::string> ReadPictureLines(std::istream& file);

// The picture's CP437 codes, row by row. False when the lines are not such a picture, with
// what make_adscreen prints after the file's name in `error` (": 22 lines; ..." or
// ":LINE:COLUMN: reason").
bool DecodePicture(const std::vector<std::string>& lines, std::vector<std::vector<uint8_t>>& rows,
                   std::string& error);
