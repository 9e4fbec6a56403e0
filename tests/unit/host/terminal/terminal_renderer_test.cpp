// Frames of mode 12h as terminal output: which character each cell becomes, and whether
// what the renderer sends makes a terminal show every cell right, in each colour mode.
#include "host/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell.h"
#include "pc/colour.h"
#include "pc/cp437.h"
#include "pc/font.h"

namespace {

constexpr int kWidth = pc::kScreenWidth;

// A frame the tests draw into, seen through a DisplayView as the PC would give it.
struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * pc::kScreenHeight);
  std::array<pc::Rgb, 16> colours{};
  uint64_t generation = 1;
  mutable std::array<uint64_t, pc::kGraphicsRows> row_generations{};  // every row, as changed

  Frame() {
    for (int i = 1; i < 16; ++i) colours[size_t(i)] = {uint8_t(i * 16), uint8_t(255 - i), 99};
  }
  void Glyph(uint8_t code, int row, int column, uint8_t colour) {
    for (int y = 0; y < pc::kCellHeight; ++y) {
      for (int x = 0; x < pc::kCellWidth; ++x) {
        const bool lit = pc::kFont8x16[code][y] & (0x80 >> x);
        Pixel(column * 8 + x, row * 16 + y) = lit ? colour : 0;
      }
    }
    ++generation;
  }
  uint8_t& Pixel(int x, int y) { return pixels[size_t(y * kWidth + x)]; }
  pc::DisplayView View() const {
    pc::DisplayView view;
    view.mode = pc::VideoMode::kGraphics12h;
    view.pixels = pixels.data();
    view.colours = colours;
    view.pixel_generation = generation;
    row_generations.fill(generation);
    view.row_generations = row_generations.data();
    return view;
  }
};

// Entry i (16 to 255) of the 256-colour palette: the 6 x 6 x 6 cube, then the grey ramp.
pc::Rgb Xterm256Colour(int i) {
  if (i >= 232) {
    const uint8_t v = uint8_t(8 + 10 * (i - 232));
    return {v, v, v};
  }
  constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  i -= 16;
  return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
}

// Enough of a terminal to show what the renderer sends: cursor positioning (CUP, CUF), SGR
// colours, erase display, synchronized output, OSC 4 palette entries, UTF-8 characters with
// the wrap after the last column. Anything else fails the test.
class TerminalModel {
 public:
  struct Colour {
    enum Kind { kDefault, kIndexed, kRgb } kind = kDefault;
    int index = 0;
    pc::Rgb rgb;
  };
  struct Cell {
    char32_t character = U' ';
    Colour foreground, background;
  };

  TerminalModel(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(size_t(columns * rows)) {
    for (int i = 0; i < 16; ++i) palette_[size_t(i)] = {1, 2, 3};  // the user's own
  }

  void Write(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        i = Escape(bytes, i);
        continue;
      }
      char32_t c;
      const int n = pc::DecodeUtf8(bytes.substr(i), c);
      ASSERT_GT(n, 0) << "bad UTF-8 at " << i;
      Put(c);
      i += size_t(n);
    }
  }

  const Cell& At(int row, int column) const { return cells_[size_t(row * columns_ + column)]; }
  // The colour as the terminal shows it now (an indexed colour through the palette).
  pc::Rgb Shown(const Colour& c) const {
    if (c.kind == Colour::kRgb) return c.rgb;
    if (c.kind == Colour::kIndexed && c.index < 16) return palette_[size_t(c.index)];
    if (c.kind == Colour::kIndexed) return Xterm256Colour(c.index);
    return {7, 7, 7};
  }
  bool Synchronizing() const { return synchronizing_; }

 private:
  void Put(char32_t c) {
    if (wrap_pending_) {
      column_ = 0;
      ++row_;
      wrap_pending_ = false;
    }
    ASSERT_LT(row_, rows_) << "the terminal would scroll";
    Cell& cell = cells_[size_t(row_ * columns_ + column_)];
    cell = {c, foreground_, background_};
    if (column_ == columns_ - 1) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
  }

  static std::vector<int> Numbers(std::string_view text) {
    std::vector<int> numbers(1, 0);
    for (const char c : text) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    return numbers;
  }

  size_t Escape(std::string_view s, size_t at) {
    if (s.substr(at, 2) == "\x1b]") {
      const size_t end = s.find("\x1b\\", at);
      EXPECT_NE(end, std::string_view::npos);
      Osc(s.substr(at + 2, end - at - 2));
      return end + 2;
    }
    EXPECT_EQ(s.substr(at, 2), "\x1b[");
    size_t i = at + 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    EXPECT_LT(i, s.size());
    Csi(s.substr(at + 2, i - at - 2), s[i]);
    return i + 1;
  }

  void Osc(std::string_view text) {
    unsigned index, r, g, b;
    ASSERT_EQ(std::sscanf(std::string(text).c_str(), "4;%u;rgb:%x/%x/%x", &index, &r, &g, &b), 4)
        << text;
    ASSERT_LT(index, 16u);
    palette_[index] = {uint8_t(r), uint8_t(g), uint8_t(b)};
  }

  void Csi(std::string_view parameters, char final) {
    if (parameters == "?2026" && (final == 'h' || final == 'l')) {
      EXPECT_NE(synchronizing_, final == 'h') << "unbalanced synchronized output";
      synchronizing_ = final == 'h';
      return;
    }
    const std::vector<int> n = Numbers(parameters);
    switch (final) {
      case 'H':
        row_ = std::max(n[0], 1) - 1;
        column_ = n.size() > 1 ? std::max(n[1], 1) - 1 : 0;
        wrap_pending_ = false;
        break;
      case 'C':
        column_ = std::min(column_ + std::max(n[0], 1), columns_ - 1);
        wrap_pending_ = false;
        break;
      case 'J':
        ASSERT_EQ(n[0], 2);
        for (Cell& cell : cells_) cell = {U' ', {}, background_};
        break;
      case 'm':
        Sgr(n);
        break;
      default:
        ADD_FAILURE() << "unexpected CSI " << parameters << final;
    }
  }

  void Sgr(const std::vector<int>& n) {
    for (size_t i = 0; i < n.size(); ++i) {
      const int p = n[i];
      Colour* target = (p >= 40 && p <= 48) || (p >= 100 && p <= 107) ? &background_ : &foreground_;
      if (p == 0) {
        foreground_ = background_ = {};
      } else if ((p >= 30 && p <= 37) || (p >= 40 && p <= 47)) {
        *target = {Colour::kIndexed, p % 10, {}};
      } else if ((p >= 90 && p <= 97) || (p >= 100 && p <= 107)) {
        *target = {Colour::kIndexed, p % 10 + 8, {}};
      } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
        *target = {Colour::kIndexed, n[i + 2], {}};
        i += 2;
      } else if ((p == 38 || p == 48) && i + 4 < n.size() && n[i + 1] == 2) {
        *target = {Colour::kRgb, 0, {uint8_t(n[i + 2]), uint8_t(n[i + 3]), uint8_t(n[i + 4])}};
        i += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << p;
      }
    }
  }

  int columns_, rows_;
  std::vector<Cell> cells_;
  std::array<pc::Rgb, 16> palette_;
  int row_ = 0, column_ = 0;
  bool wrap_pending_ = false;
  bool synchronizing_ = false;
  Colour foreground_, background_;
};

// What `renderer` sends for `frame`.
std::string Rendered(TerminalRenderer& renderer, const Frame& frame) {
  std::string out;
  renderer.Render(frame.View(), out);
  return out;
}

bool Near(const pc::Rgb& a, const pc::Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Every cell of the grid on the model as ClassifyCell sees it in `frame`.
void ExpectShows(const TerminalModel& terminal, const Frame& frame, int top, int left,
                 ColourMode mode, const std::string& where) {
  const int tolerance = mode == ColourMode::kCube256 ? 48 : 0;
  int wrong = 0;
  for (int row = 0; row < pc::kGraphicsRows && wrong < 5; ++row) {
    for (int column = 0; column < pc::kTextColumns && wrong < 5; ++column) {
      const Cell want = ClassifyCell(frame.pixels.data(), row, column);
      const TerminalModel::Cell& got = terminal.At(top + row, left + column);
      bool right = got.character == want.character &&
                   Near(terminal.Shown(got.background), frame.colours[0], tolerance);
      if (want.colour != Cell::kNoColour) {
        right =
            right && Near(terminal.Shown(got.foreground), frame.colours[want.colour], tolerance);
      }
      if (!right) {
        ++wrong;
        ADD_FAILURE() << where << ": cell " << row << "," << column << " shows U+" << std::hex
                      << uint32_t(got.character) << ", wanted U+" << uint32_t(want.character);
      }
    }
  }
}

TEST(TerminalCells, AGlyphInOneColourIsThatCharacter) {
  const struct {
    uint8_t code;
    char32_t character;
  } cases[] = {{'A', U'A'},  {'m', U'm'},  {0xC9, U'╔'}, {0xB1, U'▒'},
               {0xDB, U'█'}, {0x01, U'☺'}, {0x00, U' '}, {0xFF, U' '}};
  for (const auto& c : cases) {
    Frame frame;
    frame.Glyph(c.code, 4, 7, 3);
    const Cell cell = ClassifyCell(frame.pixels.data(), 4, 7);
    EXPECT_EQ(cell.character, c.character) << int(c.code);
    EXPECT_EQ(cell.colour, c.character == U' ' ? Cell::kNoColour : 3) << int(c.code);
  }
}

TEST(TerminalCells, OtherCellsAreBrailleWithADotPerFourByFourBlock) {
  const struct {
    std::vector<std::pair<int, int>> lit;  // x, y within the cell
    char32_t character;
  } cases[] = {
      {{{0, 0}}, U'⠁'},
      {{{3, 3}}, U'⠁'},
      {{{4, 0}}, U'⠈'},
      {{{0, 4}}, U'⠂'},
      {{{0, 8}}, U'⠄'},
      {{{0, 12}}, U'⡀'},
      {{{7, 15}}, U'⢀'},
      {{{5, 6}, {6, 5}}, U'⠐'},
      {{{0, 0}, {4, 0}, {0, 4}, {4, 4}, {0, 8}, {4, 8}, {0, 12}, {4, 12}}, U'⣿'},
  };
  for (const auto& c : cases) {
    Frame frame;
    for (const auto& [x, y] : c.lit) frame.Pixel(8 * 10 + x, 16 * 25 + y) = 15;
    const Cell cell = ClassifyCell(frame.pixels.data(), 25, 10);
    EXPECT_EQ(cell.character, c.character) << c.lit.size();
    EXPECT_EQ(cell.colour, 15);
  }
}

TEST(TerminalCells, AGlyphInTwoColoursOrWithAStrayDotIsBraille) {
  Frame frame;
  frame.Glyph(0xDB, 0, 0, 2);  // full block
  for (int y = 0; y < 4; ++y) frame.Pixel(0, y) = 5;
  const Cell two_colours = ClassifyCell(frame.pixels.data(), 0, 0);
  EXPECT_EQ(two_colours.character, U'⣿');
  EXPECT_EQ(two_colours.colour, 2);  // most of its pixels

  frame.Glyph('-', 0, 1, 1);
  frame.Pixel(8, 0) = 1;
  const Cell stray = ClassifyCell(frame.pixels.data(), 0, 1);
  EXPECT_GE(stray.character, U'⠀');
  EXPECT_LE(stray.character, U'⣿');
  EXPECT_EQ(stray.colour, 1);
}

// A braille cell takes the colour that most of its lit pixels have, the higher index on a
// tie, in whatever order the colours lie in the cell.
TEST(TerminalCells, ABrailleCellTakesItsCommonestColourTheHigherOnATie) {
  const struct {
    std::vector<std::pair<uint8_t, int>> lit;  // colour and count, filling the cell row by row
    uint8_t colour;
  } cases[] = {
      {{{2, 4}, {5, 4}}, 5},           {{{5, 4}, {2, 4}}, 5},          {{{1, 8}, {2, 8}}, 2},
      {{{2, 8}, {1, 8}}, 2},           {{{9, 3}, {3, 3}, {14, 2}}, 9}, {{{15, 1}, {7, 2}}, 7},
      {{{4, 1}, {12, 1}, {8, 1}}, 12},
  };
  for (const auto& c : cases) {
    Frame frame;
    int at = 0;
    for (const auto& [colour, count] : c.lit) {
      for (int k = 0; k < count; ++k, ++at) frame.Pixel(8 * 3 + at % 8, 16 * 2 + at / 8) = colour;
    }
    const Cell cell = ClassifyCell(frame.pixels.data(), 2, 3);
    EXPECT_EQ(cell.colour, c.colour) << "case " << (&c - cases);
    EXPECT_GE(cell.character, U'\u2801') << "case " << (&c - cases);
  }
}

// A picture in colours 1 to 3 above, dots in colour 15 below, then frames in which dots move,
// characters change and colours change, as in the intro.
TEST(TerminalRenderer, EveryFrameLeavesTheTerminalShowingEveryCell) {
  const struct {
    ColourMode mode;
    bool synchronized;
    int columns, rows;
  } setups[] = {
      {ColourMode::kPalette, true, 80, 30},    {ColourMode::kPalette, false, 101, 41},
      {ColourMode::kTrueColour, true, 80, 30}, {ColourMode::kTrueColour, false, 90, 33},
      {ColourMode::kCube256, false, 80, 30},
  };
  for (const auto& setup : setups) {
    const std::string where = "mode " + std::to_string(int(setup.mode)) + ", " +
                              std::to_string(setup.columns) + "x" + std::to_string(setup.rows);
    std::mt19937 random(7);
    auto below = [&](int n) { return int(random() % uint32_t(n)); };
    Frame frame;
    for (int row = 0; row < 21; ++row) {
      for (int column = 0; column < 80; ++column) {
        frame.Glyph(uint8_t(below(3) ? 0xB0 + below(48) : ' '), row, column, uint8_t(1 + below(3)));
      }
    }
    TerminalModel terminal(setup.columns, setup.rows);
    TerminalRenderer renderer(setup.mode, setup.synchronized);
    const int top = (setup.rows - 30) / 2, left = (setup.columns - 80) / 2;
    renderer.Place(top, left);
    std::vector<std::pair<int, int>> dots(50);
    for (int step = 0; step < 60; ++step) {
      for (auto& [x, y] : dots) {
        frame.Pixel(x, y) = 0;
        x = below(640);
        y = 336 + below(144);
        frame.Pixel(x, y) = 15;
      }
      if (step % 7 == 3)
        frame.Glyph(uint8_t(below(256)), below(30), below(80), uint8_t(1 + below(3)));
      if (step % 3 == 0) frame.colours[size_t(1 + below(3))] = {uint8_t(below(256)), 0, 63};
      if (step == 30) frame.colours[15] = {10, 20, 30};
      ++frame.generation;
      terminal.Write(Rendered(renderer, frame));
      EXPECT_FALSE(terminal.Synchronizing());
      ExpectShows(terminal, frame, top, left, setup.mode, where + ", step " + std::to_string(step));
      if (HasFailure()) return;
    }
  }
}

// xterm shows a palette change only once more output follows it: such a frame ends with a
// sequence that changes nothing.
TEST(TerminalRenderer, AColourChangeInPaletteModeIsOneSequenceAndNoCellAndMakesTheTerminalShowIt) {
  Frame frame;
  frame.Glyph('A', 0, 0, 1);
  frame.Glyph('B', 0, 1, 2);
  TerminalRenderer renderer(ColourMode::kPalette, true);
  renderer.Place(0, 0);
  EXPECT_NE(Rendered(renderer, frame).find("\x1b[2J"), std::string::npos);

  EXPECT_EQ(Rendered(renderer, frame), "");  // unchanged
  frame.colours[4] = {1, 2, 3};              // shown nowhere: waits until something uses it
  EXPECT_EQ(Rendered(renderer, frame), "");
  frame.colours[1] = {0x12, 0xAB, 0xFF};
  EXPECT_EQ(Rendered(renderer, frame), "\x1b[?2026h\x1b]4;1;rgb:12/ab/ff\x1b\\\x1b[22m\x1b[?2026l");
  // Without synchronized output, and with a default background that follows entry 0.
  TerminalRenderer plain(ColourMode::kPalette, false);
  plain.SetDefaultBackground(true);
  plain.Place(0, 0);
  const std::string first = Rendered(plain, frame);
  EXPECT_NE(first.find("\x1b]4;0;rgb:00/00/00\x1b\\\x1b]11;rgb:00/00/00\x1b\\"), std::string::npos);
  frame.colours[0] = {0x10, 0x20, 0x30};
  frame.colours[2] = {0x40, 0x50, 0x60};
  EXPECT_EQ(Rendered(plain, frame),
            "\x1b]4;0;rgb:10/20/30\x1b\\\x1b]11;rgb:10/20/30\x1b\\\x1b]4;2;rgb:40/50/60\x1b\\"
            "\x1b[22m");
}

TEST(TerminalRenderer, AColourChangeIn24BitColourRedrawsTheCellsInThatColourOnly) {
  Frame frame;
  frame.Glyph('A', 2, 0, 1);
  frame.Glyph('B', 2, 1, 2);
  frame.Glyph('C', 2, 5, 1);
  TerminalRenderer renderer(ColourMode::kTrueColour, false);
  renderer.Place(0, 0);
  Rendered(renderer, frame);
  frame.colours[1] = {0x12, 0xAB, 0xFF};
  EXPECT_EQ(Rendered(renderer, frame), "\x1b[38;2;18;171;255m\x1b[3;1HA\x1b[4CC");
}

TEST(TerminalRenderer, ANewPlaceClearsAndDrawsEverything) {
  Frame frame;
  frame.Glyph('Z', 29, 79, 3);
  TerminalRenderer renderer(ColourMode::kCube256, false);
  renderer.Place(0, 0);
  Rendered(renderer, frame);
  renderer.Place(2, 3);
  const std::string again = Rendered(renderer, frame);
  EXPECT_EQ(again.substr(0, 8), "\x1b[0m\x1b[2J");
  EXPECT_NE(again.find("\x1b[3;4H"), std::string::npos);  // the grid's first cell
  EXPECT_NE(again.find('Z'), std::string::npos);
  EXPECT_GT(again.size(), 2400u);  // every cell, at least one byte each
}

// Colours 1 to 15 as glyphs on row 0, rendered in 256 colours: the entry each one's cell is
// shown in.
class Cube256Test : public ::testing::Test {
 protected:
  Cube256Test() {
    for (int i = 1; i < 16; ++i) frame_.Glyph('A', 0, i - 1, uint8_t(i));
    frame_.colours[0] = {0, 0, 0};
    renderer_.Place(0, 0);
  }
  std::array<int, 15> Entries() {
    terminal_.Write(Rendered(renderer_, frame_));
    std::array<int, 15> entries;
    for (int i = 0; i < 15; ++i) {
      const TerminalModel::Colour& c = terminal_.At(0, i).foreground;
      entries[size_t(i)] = c.kind == TerminalModel::Colour::kIndexed ? c.index : -1;
    }
    return entries;
  }

  Frame frame_;
  TerminalRenderer renderer_{ColourMode::kCube256, false};
  TerminalModel terminal_{80, 30};
};

int Distance(const pc::Rgb& a, const pc::Rgb& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

TEST_F(Cube256Test, AColourIsShownInTheCubesOrTheGreyRampsNearestEntry) {
  const struct {
    pc::Rgb colour;
    int entry;
  } cases[] = {
      {{0, 0, 0}, 16},         // the cube's black, not the ramp's first grey
      {{255, 255, 255}, 231},  // the cube's white
      {{8, 8, 8}, 232},        // the ramp's ends
      {{238, 238, 238}, 255},  //
      {{243, 243, 243}, 255},  // nearer the ramp's last grey than white
      {{12, 12, 12}, 232},     // either side of the middle between the first two greys
      {{14, 14, 14}, 233},     //
      {{128, 128, 128}, 244},  // a grey between two levels of the cube
      {{100, 100, 100}, 241},  //
      {{95, 95, 95}, 59},      // a grey of the cube
      {{47, 0, 255}, 21},      // either side of the middle between the cube's levels 0 and 95
      {{48, 0, 255}, 57},      //
      {{114, 0, 255}, 57},     // and between 95 and 135
      {{116, 0, 255}, 93},     //
      {{175, 215, 95}, 149},   // a colour of the cube
      {{48, 0, 0}, 233},       // a dark red nearer a grey than the cube's reds
  };
  for (const auto& c : cases) {
    frame_.colours[1] = c.colour;
    EXPECT_EQ(Entries()[0], c.entry)
        << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
  }
}

// Every colour the DAC can give (6 bits a component), against the nearest entries of the
// cube and the ramp found one by one.
TEST_F(Cube256Test, EveryDacColourIsShownInANearestEntry) {
  std::array<pc::Rgb, 256> entries{};
  for (int e = 16; e < 256; ++e) entries[size_t(e)] = Xterm256Colour(e);
  int wrong = 0;
  for (int n = 0; n < 64 * 64 * 64 && wrong < 5; n += 15) {
    for (int i = 0; i < 15; ++i) {
      const int m = (n + i) % (64 * 64 * 64);
      frame_.colours[size_t(i + 1)] = {pc::SixToEightBits(uint8_t(m >> 12)),
                                       pc::SixToEightBits(uint8_t(m >> 6 & 63)),
                                       pc::SixToEightBits(uint8_t(m & 63))};
    }
    const std::array<int, 15> shown = Entries();
    for (int i = 0; i < 15 && wrong < 5; ++i) {
      const pc::Rgb& colour = frame_.colours[size_t(i + 1)];
      int nearest = 16, least = Distance(entries[16], colour);
      for (int e = 17; e < 256; ++e) {
        const int distance = Distance(entries[size_t(e)], colour);
        if (distance < least) nearest = e, least = distance;
      }
      const int entry = shown[size_t(i)];
      if (entry < 16 || entry > 255 || Distance(entries[size_t(entry)], colour) > least) {
        ++wrong;
        ADD_FAILURE() << int(colour.r) << "," << int(colour.g) << "," << int(colour.b)
                      << " is shown in entry " << entry << ", nearer is " << nearest;
      }
    }
  }
}

// The raised braille dots of terminal rows `first` to `first + rows - 1`, as (dot row, dot
// column) from that row's first dot.
std::vector<std::pair<int, int>> RaisedDots(const TerminalModel& terminal, int first, int rows) {
  constexpr uint8_t kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::vector<std::pair<int, int>> dots;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 80; ++column) {
      const char32_t c = terminal.At(first + row, column).character;
      if (c < 0x2800 || c > 0x28FF) continue;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
          if ((c - 0x2800) & kBit[y][x]) dots.push_back({4 * row + y, 2 * column + x});
        }
      }
    }
  }
  return dots;
}

// On 24 to 29 rows the picture keeps its 21 rows and the strip below it gets the rest, in
// braille: every lit pixel raises the dot of its block, a block as wide as it is high (pixels
// as far apart across as down are as many dots apart), nothing is written below the last row,
// and a line of text at the strip's top keeps its characters. Back on 30 rows the grid is
// drawn cell for cell again.
TEST(TerminalRenderer, OnFewerRowsTheStripIsSmallerAndKeepsItsAspect) {
  for (const int rows : {24, 25, 26, 27, 28, 29}) {
    const int strip_rows = rows - 21;
    const std::string where = std::to_string(rows) + " rows";
    Frame frame;
    for (int column = 0; column < 80; ++column)
      frame.Glyph(uint8_t('A' + column % 26), 20, column, 2);
    // Four dots: 96 pixels apart across and down, around the strip's centre.
    const std::pair<int, int> lit[] = {{272, 360}, {368, 360}, {272, 456}, {368, 456}};
    for (const auto& [x, y] : lit) frame.Pixel(x, y) = 15;
    TerminalModel terminal(80, rows);
    TerminalRenderer renderer(ColourMode::kTrueColour, true);
    renderer.SetStripRows(strip_rows);
    renderer.Place(0, 0);
    terminal.Write(Rendered(renderer, frame));
    if (HasFailure()) return;  // written beyond the terminal's rows
    for (int column = 0; column < 80; ++column) {
      EXPECT_EQ(terminal.At(20, column).character, char32_t('A' + column % 26)) << where;
    }
    const std::vector<std::pair<int, int>> dots = RaisedDots(terminal, 21, strip_rows);
    ASSERT_EQ(dots.size(), 4u) << where;
    const int down = dots[2].first - dots[0].first, across = dots[1].second - dots[0].second;
    EXPECT_EQ(dots[0].first, dots[1].first) << where;
    EXPECT_GT(down, 0) << where;
    EXPECT_LE(std::abs(down - across), 1) << where << ": " << down << " down, " << across;
    for (int column = 0; column < 80; ++column) {
      const TerminalModel::Cell& cell = terminal.At(21, column);
      if (cell.character != U' ') {
        EXPECT_EQ(terminal.Shown(cell.foreground), frame.colours[15]) << where;
      }
    }
    // The dots turn: only the strip's cells are sent, all within the terminal.
    frame.Pixel(272, 360) = 0;
    frame.Pixel(1, 336) = 15;
    frame.Pixel(639, 479) = 15;
    ++frame.generation;
    terminal.Write(Rendered(renderer, frame));
    const std::vector<std::pair<int, int>> moved = RaisedDots(terminal, 21, strip_rows);
    ASSERT_EQ(moved.size(), 5u) << where;
    EXPECT_EQ(moved.front().first, 0) << where;
    EXPECT_EQ(moved.back().first, 4 * strip_rows - 1) << where;
    EXPECT_LT(moved.front().second, moved.back().second) << where;

    // The credits line at the strip's top, over the dots.
    const std::string credits = "Intro programmed by";
    for (size_t i = 0; i < credits.size(); ++i) frame.Glyph(uint8_t(credits[i]), 21, int(i), 15);
    terminal.Write(Rendered(renderer, frame));
    for (size_t i = 0; i < credits.size(); ++i) {
      EXPECT_EQ(terminal.At(21, int(i)).character, char32_t(credits[i])) << where;
    }
    EXPECT_FALSE(RaisedDots(terminal, 22, strip_rows - 1).empty()) << where;
    if (HasFailure()) return;
  }
  // 30 rows again: every cell of the grid as it is.
  Frame frame;
  frame.Glyph('Q', 29, 79, 3);
  frame.Pixel(300, 400) = 15;
  TerminalRenderer renderer(ColourMode::kPalette, false);
  renderer.SetStripRows(3);
  renderer.Place(0, 0);
  Rendered(renderer, frame);
  renderer.SetStripRows(9);
  renderer.Place(0, 0);
  TerminalModel terminal(80, 30);
  terminal.Write(Rendered(renderer, frame));
  ExpectShows(terminal, frame, 0, 0, ColourMode::kPalette, "back on 30 rows");
}

// The cursor moves between the cells a frame sends: none to the next cell, CUF over a gap on
// the same row (the short form for one cell), else CUP: to another row, to a cell left of the
// cursor, and to the next row after the last column, where the terminal may hold the cursor
// to wrap.
TEST(TerminalRenderer, EachCellIsReachedByTheShortestMove) {
  struct Glyph {
    int row, column;
    char code;
    uint8_t colour;
  };
  const std::string one = "\x1b[38;2;16;32;48m", two = "\x1b[38;2;64;80;96m";
  const struct {
    const char* what;
    int top, left;
    std::vector<Glyph> before;  // drawn in the frame before
    std::vector<Glyph> glyphs;
    std::string sent;
  } cases[] = {
      {"the next cell", 0, 0, {}, {{0, 0, 'A', 1}, {0, 1, 'B', 1}}, one + "\x1b[1;1HAB"},
      {"one cell on", 0, 0, {}, {{0, 0, 'A', 1}, {0, 2, 'B', 1}}, one + "\x1b[1;1HA\x1b[CB"},
      {"four cells on", 0, 0, {}, {{0, 0, 'A', 1}, {0, 5, 'B', 1}}, one + "\x1b[1;1HA\x1b[4CB"},
      {"the next row", 0, 0, {}, {{0, 5, 'A', 1}, {1, 0, 'B', 1}}, one + "\x1b[1;6HA\x1b[2;1HB"},
      {"the next row after the last column",
       0,
       0,
       {},
       {{3, 79, 'A', 1}, {4, 0, 'B', 1}},
       one + "\x1b[4;80HA\x1b[5;1HB"},
      {"left on the same row, in the next colour",
       0,
       0,
       {},
       {{0, 0, 'A', 1}, {0, 5, 'B', 2}, {0, 9, 'C', 1}},
       one + "\x1b[1;1HA\x1b[8CC" + two + "\x1b[1;6HB"},
      {"the grid placed at row 3, column 4",
       2,
       3,
       {},
       {{0, 0, 'A', 1}, {0, 1, 'B', 1}, {0, 3, 'C', 1}, {29, 79, 'D', 1}},
       one + "\x1b[3;4HAB\x1b[CC\x1b[32;83HD"},
      {"where the frame before left the cursor", 0, 0, {{5, 0, 'A', 1}}, {{5, 1, 'B', 1}}, "B"},
      {"elsewhere, in the colour set before",
       0,
       0,
       {{5, 0, 'A', 1}},
       {{7, 3, 'B', 1}},
       "\x1b[8;4HB"},
      {"the cell the frame before drew last, again",
       0,
       0,
       {{5, 0, 'A', 1}},
       {{5, 0, 'B', 1}},
       "\x1b[6;1HB"},
  };
  for (const auto& c : cases) {
    Frame frame;
    frame.colours[1] = {16, 32, 48};
    frame.colours[2] = {64, 80, 96};
    TerminalRenderer renderer(ColourMode::kTrueColour, false);
    renderer.Place(c.top, c.left);
    Rendered(renderer, frame);
    for (const Glyph& g : c.before) frame.Glyph(uint8_t(g.code), g.row, g.column, g.colour);
    Rendered(renderer, frame);
    for (const Glyph& g : c.glyphs) frame.Glyph(uint8_t(g.code), g.row, g.column, g.colour);
    EXPECT_EQ(Rendered(renderer, frame), c.sent) << c.what;
  }
}

}  // namespace
