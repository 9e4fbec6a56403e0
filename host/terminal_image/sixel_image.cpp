#include "host/terminal_image/sixel_image.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "host/terminal_image/pixel_words.h"

namespace {

constexpr int kBandRows = 6;
constexpr char kNoSixel = '?';  // the sixel character of no bits; bit n adds 1 << n
// A run of 4 or more is shorter as "!count" and the character.
constexpr int kShortestRepeat = 4;

void AppendNumber(int value, std::string& out) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

int Percent(uint8_t component) {
  return (component * 100 + 127) / 255;
}

}  // namespace

void SixelEncoder::WriteRun(Colour& colour) {
  if (colour.count >= kShortestRepeat) {
    colour.text += '!';
    AppendNumber(colour.count, colour.text);
    colour.text += colour.run;
  } else {
    colour.text.append(colour.count, colour.run);
  }
}

void SixelEncoder::AddRun(Colour& colour, char sixel, int count) {
  if (colour.run == sixel) {
    colour.count += count;
    return;
  }
  WriteRun(colour);
  colour.run = sixel;
  colour.count = count;
}

// Columns from `column` on, `count` of them, have the sixel `sixel` in `colour`. The columns
// before that since the colour's last ones get no bits; those after its last ones are never
// sent.
void SixelEncoder::Add(int colour, int column, char sixel, int count) {
  Colour& c = band_[colour];
  if (column > c.next) AddRun(c, kNoSixel, column - c.next);
  AddRun(c, sixel, count);
  c.next = column + count;
  band_colours_ |= uint16_t(1u << colour);
}

// `rows` is the band's first row; `band_rows` of it (the last band may have fewer than six).
void SixelEncoder::EncodeBand(const uint8_t* rows, int width, int band_rows) {
  const char full = char(kNoSixel + (1 << band_rows) - 1);
  int x = 0;
  while (x < width) {
    // Eight columns of one colour, the usual case, in one step.
    if (x + 8 <= width) {
      const uint64_t word = LoadEightPixels(rows + x);
      bool same = word == (word & 0xFF) * kEveryByte;
      for (int r = 1; same && r < band_rows; ++r)
        same = LoadEightPixels(rows + r * width + x) == word;
      if (same) {
        Add(int(word & 0xFF), x, full, 8);
        x += 8;
        continue;
      }
    }
    uint8_t bits[16] = {};
    uint16_t present = 0;
    for (int r = 0; r < band_rows; ++r) {
      const uint8_t index = rows[r * width + x];
      bits[index] |= uint8_t(1 << r);
      present |= uint16_t(1u << index);
    }
    for (; present; present &= present - 1) {
      const int colour = std::countr_zero(present);
      Add(colour, x, char(kNoSixel + bits[colour]), 1);
    }
    ++x;
  }
}

// The band's colours one over the other ("$" returns to the band's start), and the state
// reset for the next band.
void SixelEncoder::AppendBand() {
  bool first = true;
  for (uint16_t left = band_colours_; left; left &= left - 1) {
    const int index = std::countr_zero(left);
    Colour& colour = band_[index];
    WriteRun(colour);
    if (!first) bands_ += '$';
    first = false;
    bands_ += '#';
    AppendNumber(index, bands_);
    bands_ += colour.text;
    colour.text.clear();
    colour.next = 0;
    colour.run = 0;
    colour.count = 0;
  }
  band_colours_ = 0;
}

void SixelEncoder::Append(const uint8_t* image, int width, int height,
                          const std::array<pc::Rgb, 16>& colours, std::string& out) {
  bands_.clear();
  uint16_t used = 0;
  for (int y = 0; y < height; y += kBandRows) {
    if (y > 0) bands_ += '-';
    EncodeBand(image + size_t(y) * width, width, std::min(kBandRows, height - y));
    used |= band_colours_;
    AppendBand();
  }
  // P2 = 1: bits left unset leave the terminal's pixels as they are.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(height, out);
  for (; used; used &= used - 1) {
    const int index = std::countr_zero(used);
    out += '#';
    AppendNumber(index, out);
    out += ";2;";
    AppendNumber(Percent(colours[index].r), out);
    out += ';';
    AppendNumber(Percent(colours[index].g), out);
    out += ';';
    AppendNumber(Percent(colours[index].b), out);
  }
  out += bands_;
  out += "\x1b\\";
}
