#include "host/posix/ascii_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "pc/cp437.h"
#include "pc/font.h"

namespace {

constexpr char32_t kBrailleBlank = 0x2800;
constexpr int kFirstPrintable = 0x20, kLastPrintable = 0x7E;

bool Lit(const uint8_t* glyph, int x, int y) {
  return glyph[y] & (0x80 >> x);
}

// A line of box drawing by where its glyph reaches the cell's edges.
char BoxStandIn(char32_t c) {
  const int code = pc::UnicodeToCp437(c);
  if (code < 0) return '+';
  const uint8_t* g = pc::kFont8x16[code];
  bool across = false, down = false;
  for (int y = 5; y <= 10; ++y) across = across || Lit(g, 0, y) || Lit(g, 7, y);
  for (int x = 2; x <= 5; ++x) down = down || Lit(g, x, 0) || Lit(g, x, 15);
  return across && down ? '+' : across ? '-' : down ? '|' : ' ';
}

// The printable ASCII character whose glyph differs from that of code `code` in the fewest
// pixels.
char NearestGlyph(int code) {
  char best = '?';
  int best_distance = 1 << 30;
  for (int a = kFirstPrintable; a <= kLastPrintable; ++a) {
    int distance = 0;
    for (int y = 0; y < 16; ++y)
      distance += std::popcount(uint8_t(pc::kFont8x16[code][y] ^ pc::kFont8x16[a][y]));
    if (distance < best_distance) {
      best_distance = distance;
      best = char(a);
    }
  }
  return best;
}

// Braille dots by block of 4 x 4 pixels, as the terminal renderer raises them.
constexpr uint8_t kBrailleDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Dots stand for dots: a braille pattern becomes a mark, never a letter or a digit.
constexpr std::string_view kMarks = " .,:;'`\"-_~^!|/\\";

// The mark whose 4 x 4 blocks of lit pixels lie closest to the dots of braille pattern
// `dots`: a block with 4 or more lit pixels counts as a raised dot.
char NearestToDots(uint8_t dots) {
  char best = ' ';
  int best_distance = 1 << 30;
  for (const char a : kMarks) {
    int distance = 0;
    for (int block = 0; block < 4; ++block) {
      for (int side = 0; side < 2; ++side) {
        int lit = 0;
        for (int y = block * 4; y < block * 4 + 4; ++y) {
          for (int x = side * 4; x < side * 4 + 4; ++x) lit += Lit(pc::kFont8x16[uint8_t(a)], x, y);
        }
        const int raised = (dots & kBrailleDot[block][side]) ? 4 : 0;
        const int d = std::min(lit, 4) - raised;
        distance += d * d;
      }
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = char(a);
    }
  }
  return best;
}

struct StandIns {
  std::array<char, 256> for_code{}, for_dots{};
  StandIns() {
    for (int i = 0; i < 256; ++i) {
      for_code[size_t(i)] = NearestGlyph(i);
      for_dots[size_t(i)] = NearestToDots(uint8_t(i));
    }
  }
};

const StandIns& Table() {
  static const StandIns table;
  return table;
}

}  // namespace

char AsciiStandIn(char32_t c) {
  if (c < 0x80) return char(c);
  if (c >= kBrailleBlank && c <= kBrailleBlank + 0xFF) {
    return Table().for_dots[size_t(c - kBrailleBlank)];
  }
  if (c == 0x00B7 || c == 0x2219) return '.';  // middle dot, bullet operator
  if (c >= 0x2660 && c <= 0x2667) return '*';  // card suits
  if (c >= 0x2500 && c <= 0x257F) return BoxStandIn(c);
  const int code = pc::UnicodeToCp437(c);
  return code < 0 ? '?' : Table().for_code[size_t(code)];
}

std::string AsciiText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t c;
    const int length = pc::DecodeUtf8(utf8, c);
    if (length <= 0) {  // not UTF-8: dropped
      utf8.remove_prefix(1);
      continue;
    }
    out += AsciiStandIn(c);
    utf8.remove_prefix(size_t(length));
  }
  return out;
}
