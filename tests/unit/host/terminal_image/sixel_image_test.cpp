// Sixel images of the strip, read back by a decoder of the test's own: every pixel painted
// once in its own colour, nothing painted outside the image, the registers of only the
// colours used; and one small band byte for byte.
#include "host/terminal_image/sixel_image.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kUnpainted = 0xFF;

struct Percent {
  int r, g, b;
  bool operator==(const Percent&) const = default;
};

// What a terminal makes of a sixel image with P2 = 1 on a canvas of the raster size: each
// pixel's colour register, kUnpainted where no bit was set. Faults of the stream fail the test.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::map<int, Percent> registers;
};

int Number(const std::string& s, size_t& i) {
  int value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
  return value;
}

Decoded Decode(const std::string& s) {
  Decoded d;
  const std::string start = "\x1bP0;1;0q";
  EXPECT_EQ(s.substr(0, start.size()), start);
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
  size_t i = start.size();
  EXPECT_EQ(s[i], '"');
  ++i;
  EXPECT_EQ(Number(s, i), 1);
  EXPECT_EQ(s[i++], ';');
  EXPECT_EQ(Number(s, i), 1);
  EXPECT_EQ(s[i++], ';');
  d.width = Number(s, i);
  EXPECT_EQ(s[i++], ';');
  d.height = Number(s, i);
  d.pixels.assign(size_t(d.width) * d.height, kUnpainted);
  int colour = -1, x = 0, band = 0;
  const size_t end = s.size() - 2;
  while (i < end) {
    const char c = s[i++];
    if (c == '#') {
      const int n = Number(s, i);
      if (s[i] == ';') {  // a register's definition: ;2;r;g;b in percent
        ++i;
        EXPECT_EQ(Number(s, i), 2);
        Percent p{};
        EXPECT_EQ(s[i++], ';');
        p.r = Number(s, i);
        EXPECT_EQ(s[i++], ';');
        p.g = Number(s, i);
        EXPECT_EQ(s[i++], ';');
        p.b = Number(s, i);
        EXPECT_FALSE(d.registers.count(n)) << "register " << n << " defined twice";
        d.registers[n] = p;
      } else {
        EXPECT_TRUE(d.registers.count(n)) << "register " << n << " used undefined";
        colour = n;
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      int count = 1;
      char sixel = c;
      if (c == '!') {
        count = Number(s, i);
        sixel = s[i++];
      }
      if (sixel < '?' || sixel > '~') {
        ADD_FAILURE() << "byte " << int(sixel) << " at " << i;
        return d;
      }
      EXPECT_GE(colour, 0);
      for (int k = 0; k < count; ++k, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if (!((sixel - '?') & (1 << bit))) continue;
          const int y = band * 6 + bit;
          if (x >= d.width || y >= d.height) {
            ADD_FAILURE() << "painted outside the image at " << x << "," << y;
            continue;
          }
          uint8_t& pixel = d.pixels[size_t(y) * d.width + x];
          EXPECT_EQ(pixel, kUnpainted) << "painted twice at " << x << "," << y;
          pixel = uint8_t(colour);
        }
      }
    }
  }
  return d;
}

std::array<pc::Rgb, 16> Colours() {
  std::array<pc::Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[size_t(i)] = {uint8_t(i * 17), uint8_t(255 - i * 3), 2};
  return colours;
}

struct Image {
  int width, height;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(width) * height);
  uint8_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
};

void ExpectRoundTrip(const Image& image) {
  const std::array<pc::Rgb, 16> colours = Colours();
  std::string out = "before";
  SixelEncoder().Append(image.pixels.data(), image.width, image.height, colours, out);
  ASSERT_EQ(out.substr(0, 6), "before");
  const Decoded d = Decode(out.substr(6));
  ASSERT_EQ(d.width, image.width);
  ASSERT_EQ(d.height, image.height);
  EXPECT_EQ(d.pixels, image.pixels);
  std::map<int, Percent> used;
  for (uint8_t index : image.pixels) {
    const pc::Rgb& c = colours[index];
    used[index] = {(c.r * 100 + 127) / 255, (c.g * 100 + 127) / 255, (c.b * 100 + 127) / 255};
  }
  EXPECT_EQ(d.registers, used);
}

TEST(SixelImage, StripsReadBackPixelForPixel) {
  // A few dots, over columns that a word of eight covers and those that it doesn't.
  Image dots{720, 162};
  for (auto [x, y, c] : {std::tuple{0, 0, 15},
                         {7, 5, 15},
                         {8, 6, 15},
                         {9, 6, 15},
                         {300, 77, 15},
                         {301, 77, 15},
                         {300, 78, 15},
                         {719, 161, 15},
                         {719, 0, 15}}) {
    dots.At(x, y) = uint8_t(c);
  }
  ExpectRoundTrip(dots);
  // A line of text in several colours at the top, as the intro prints one in the strip.
  Image text{640, 153};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 640; ++x) text.At(x, y) = (x * 7 + y * 3) % 5 == 0 ? uint8_t(x / 80) : 0;
  }
  ExpectRoundTrip(text);
  // A dot on the last band, of three rows only (153 = 25 x 6 + 3), and the last row lit.
  Image last{800, 153};
  last.At(400, 152) = 15;
  last.At(401, 150) = 4;
  for (int x = 600; x < 800; ++x) last.At(x, 152) = 2;
  ExpectRoundTrip(last);
  // Nothing but colour 0, which is painted too; a width that is no multiple of eight.
  ExpectRoundTrip(Image{13, 7});
  // Every colour, any pixel: columns of up to six colours.
  Image noise{643, 20};
  std::mt19937 random(3);
  for (uint8_t& pixel : noise.pixels) pixel = uint8_t(random() % 16);
  ExpectRoundTrip(noise);
  // Long runs of one colour but 0, and a lone row.
  Image runs{100, 1};
  for (int x = 0; x < 100; ++x) runs.At(x, 0) = x < 50 ? 9 : x < 53 ? 3 : 9;
  ExpectRoundTrip(runs);
}

TEST(SixelImage, OneBandByteForByte) {
  Image band{10, 6};
  band.At(3, 0) = band.At(3, 1) = band.At(4, 5) = 15;
  std::array<pc::Rgb, 16> colours{};
  colours[15] = {255, 128, 1};
  std::string out;
  SixelEncoder().Append(band.pixels.data(), band.width, band.height, colours, out);
  // Colour 0: three whole columns (shorter repeated than as a count), column 3 without its
  // top two rows ('?' + 0b111100), column 4 without its bottom row (+ 0b011111), five whole
  // columns counted. Colour 15: three empty columns, rows 0 and 1, row 5, and nothing after.
  EXPECT_EQ(out,
            "\x1bP0;1;0q\"1;1;10;6#0;2;0;0;0#15;2;100;50;0"
            "#0~~~{^!5~$#15???B_\x1b\\");
}

TEST(SixelImage, AnEncoderKeepsNoStateFromOneImageToTheNext) {
  Image first{50, 12}, second{30, 6};
  first.At(10, 10) = 6;
  second.At(29, 5) = 1;
  SixelEncoder encoder;
  std::string once, again;
  encoder.Append(first.pixels.data(), 50, 12, Colours(), once);
  encoder.Append(second.pixels.data(), 30, 6, Colours(), once);
  SixelEncoder fresh;
  fresh.Append(second.pixels.data(), 30, 6, Colours(), again);
  EXPECT_EQ(once.substr(once.size() - again.size()), again);
}

}  // namespace
