// The dot strip drawn as an image by the terminal renderer: which terminals get one, where it
// goes, that its cells are left blank under it, and that it is sent again exactly when the
// strip's pixels or one of the colours it shows changed.
#include "host/terminal_image/strip_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_renderer.h"

namespace {

struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(pc::kScreenWidth) * pc::kScreenHeight);
  std::array<pc::Rgb, 16> colours{};
  std::array<uint64_t, pc::kGraphicsRows> row_generations{};
  uint64_t generation = 1;

  Frame() {
    for (int i = 1; i < 16; ++i) colours[size_t(i)] = {uint8_t(i * 16), uint8_t(200 - i), 40};
  }
  // A pixel set, its row of cells marked changed as the PC marks it.
  void Set(int x, int y, uint8_t colour) {
    pixels[size_t(y) * pc::kScreenWidth + size_t(x)] = colour;
    row_generations[size_t(y / pc::kCellHeight)] = ++generation;
  }
  pc::DisplayView View() const {
    pc::DisplayView view;
    view.mode = pc::VideoMode::kGraphics12h;
    view.pixels = pixels.data();
    view.colours = colours;
    view.pixel_generation = generation;
    view.row_generations = row_generations.data();
    return view;
  }
};

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != text.npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Braille patterns are U+2800 to U+28FF: E2 A0 80 to E2 A3 BF in UTF-8.
size_t BrailleCells(std::string_view text) {
  return Count(text, "\xe2\xa0") + Count(text, "\xe2\xa1") + Count(text, "\xe2\xa2") +
         Count(text, "\xe2\xa3");
}

constexpr std::string_view kKittyStart = "\x1b_Ga=T";
constexpr std::string_view kSixelStart = "\x1bP0;1;0q";

TEST(StripMode, AnImageNeedsACellSizeAndSixelARowBelowTheGrid) {
  using enum GraphicsMode;
  const struct {
    GraphicsMode offered;
    CellPixels cell;
    int grid_bottom, rows;
    GraphicsMode shown;
  } cases[] = {
      {kKitty, {9, 18}, 29, 30, kKitty},  // kitty's images move no cursor: the last row is fine
      {kSixel, {10, 20}, 29, 30, kBraille}, {kSixel, {10, 20}, 29, 31, kSixel},
      {kSixel, {10, 20}, 30, 32, kSixel},   {kKitty, {0, 0}, 29, 32, kBraille},
      {kSixel, {10, 0}, 29, 32, kBraille},  {kBraille, {8, 16}, 29, 32, kBraille},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripMode(c.offered, c.cell, c.grid_bottom, c.rows), c.shown)
        << int(c.offered) << " " << c.cell.width << "x" << c.cell.height << " bottom "
        << c.grid_bottom << " of " << c.rows;
  }
}

TEST(StripImage, KittyEraseDeletesTheImageAndSixelLeavesItToTheCells) {
  EXPECT_NE(StripImageErase(GraphicsMode::kKitty).find("a=d"), std::string::npos);
  EXPECT_EQ(StripImageErase(GraphicsMode::kSixel), "");
  EXPECT_EQ(StripImageErase(GraphicsMode::kBraille), "");
}

class StripRendererTest : public ::testing::TestWithParam<GraphicsMode> {
 protected:
  StripRendererTest() : renderer_(ColourMode::kTrueColour, false) {
    renderer_.SetStripImage(GetParam(), {9, 18});
    renderer_.Place(1, 2);
    // A lit dot in the strip, and one in the picture, which makes its cell braille.
    frame_.Set(100, 400, 15);
    frame_.Set(16, 16, 3);
  }
  std::string Render() {
    std::string out;
    renderer_.Render(frame_.View(), out);
    return out;
  }
  std::string_view ImageStart() const {
    return GetParam() == GraphicsMode::kKitty ? kKittyStart : kSixelStart;
  }

  TerminalRenderer renderer_;
  Frame frame_;
};

TEST_P(StripRendererTest, TheImageGoesOnTheStripsFirstCellWhoseCellsStayBlank) {
  const std::string out = Render();
  ASSERT_EQ(Count(out, ImageStart()), 1u);
  // Terminal row 1 + 21, column 2, from 1: the move right before the image.
  const size_t image = out.find(ImageStart());
  EXPECT_EQ(out.rfind("\x1b[23;3H", image), image - std::string_view("\x1b[23;3H").size());
  EXPECT_EQ(BrailleCells(out), 1u) << "the strip's dot was drawn in braille too";
}

TEST_P(StripRendererTest, TheImageIsSentAgainOnlyWhenTheStripOrOneOfItsColoursChanged) {
  Render();
  EXPECT_EQ(Render(), "") << "nothing changed";

  frame_.Set(17, 16, 3);  // the picture only
  EXPECT_EQ(Count(Render(), ImageStart()), 0u);

  frame_.colours[3] = {1, 2, 3};  // a colour the strip does not show
  EXPECT_EQ(Count(Render(), ImageStart()), 0u);

  frame_.colours[15] = {250, 250, 0};  // the dot's colour
  EXPECT_EQ(Count(Render(), ImageStart()), 1u);

  frame_.Set(101, 470, 15);  // a dot in the strip's last row
  EXPECT_EQ(Count(Render(), ImageStart()), 1u);

  renderer_.Place(1, 2);  // the terminal was cleared
  EXPECT_EQ(Count(Render(), ImageStart()), 1u);
}

TEST_P(StripRendererTest, AfterTheImageTheNextCellIsReachedByAnAbsoluteMove) {
  Render();
  frame_.Set(101, 400, 15);  // the strip and then a cell of the picture's last row change
  frame_.Set(0, 20 * 16, 5);
  ASSERT_EQ(Count(Render(), ImageStart()), 1u);
  // The cell right of the one drawn last: without the image between, no move at all.
  frame_.Set(8, 20 * 16, 5);
  EXPECT_NE(Render().find("\x1b[22;4H"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ImageModes, StripRendererTest,
                         ::testing::Values(GraphicsMode::kKitty, GraphicsMode::kSixel),
                         [](const auto& info) {
                           return info.param == GraphicsMode::kKitty ? "Kitty" : "Sixel";
                         });

TEST(StripRenderer, BrailleDrawsTheStripInCellsAndNoImage) {
  TerminalRenderer renderer(ColourMode::kTrueColour, false);
  renderer.SetStripImage(GraphicsMode::kBraille, {9, 18});
  renderer.Place(0, 0);
  Frame frame;
  frame.Set(100, 400, 15);
  std::string out;
  renderer.Render(frame.View(), out);
  EXPECT_EQ(BrailleCells(out), 1u);
  EXPECT_EQ(Count(out, kKittyStart) + Count(out, kSixelStart), 0u);
}

// A palette change makes xterm draw its window anew with the sixel image last, the strip blank
// meanwhile: with a sixel strip a palette mode leaves the palette alone and draws in 24-bit
// colour, the default background still following colour 0; with kitty or braille it stays.
TEST(StripRenderer, WithASixelStripThePaletteIsLeftAloneAndColoursAre24Bit) {
  const struct {
    GraphicsMode strip;
    bool palette;  // colour changes are OSC 4 sequences
  } cases[] = {
      {GraphicsMode::kSixel, false}, {GraphicsMode::kKitty, true}, {GraphicsMode::kBraille, true}};
  for (const auto& c : cases) {
    TerminalRenderer renderer(ColourMode::kPalette, false);
    renderer.SetDefaultBackground(true);
    renderer.SetStripImage(c.strip, {9, 18});
    renderer.Place(0, 0);
    Frame frame;
    frame.colours[0] = {0, 0, 8};
    for (int x = 0; x < 8; ++x) frame.Set(x, 0, 1);  // a cell of colour 1 in the picture
    std::string out;
    renderer.Render(frame.View(), out);
    EXPECT_EQ(Count(out, "\x1b]11;rgb:00/00/08"), 1u) << int(c.strip);
    frame.colours[1] = {1, 2, 3};
    frame.colours[0] = {0, 0, 9};
    std::string next;
    renderer.Render(frame.View(), next);
    EXPECT_EQ(Count(out + next, "\x1b]4;") > 0, c.palette) << int(c.strip) << next;
    EXPECT_EQ(Count(next, "\x1b[38;2;1;2;3m") > 0, !c.palette) << int(c.strip) << next;
    EXPECT_EQ(Count(next, "\x1b]11;rgb:00/00/09"), 1u) << int(c.strip);
  }
}

}  // namespace

// An image of many pixels goes on every few frames only, and a change held back still goes,
// as the strip stood then.
TEST(StripPainter, AHugeImageGoesOnEveryFewFramesAndTheLastChangeStillGoes) {
  const struct {
    CellPixels cell;
    std::vector<int> drawn;  // the frames with an image, of 20 whose first 12 move a dot
  } cases[] = {
      {{9, 18}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {{24, 48}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},  // 1,920 x 432: every frame
      {{25, 48}, {0, 2, 4, 6, 8, 10, 12}},
      {{64, 128}, {0, 8, 16}},  // the largest cell: every eighth
  };
  for (const auto& c : cases) {
    StripPainter painter;
    painter.Set(GraphicsMode::kKitty, c.cell);
    Frame frame;
    std::vector<int> drawn;
    std::string last;
    for (int f = 0; f < 20; ++f) {
      if (f < 12) frame.Set(100 + 3 * f, 400, 15);
      std::string out;
      if (painter.Paint(frame.View(), 22, 0, out)) {
        drawn.push_back(f);
        last = out;
      }
    }
    EXPECT_EQ(drawn, c.drawn) << c.cell.width << " x " << c.cell.height;
    StripPainter fresh;
    fresh.Set(GraphicsMode::kKitty, c.cell);
    std::string expected;
    ASSERT_TRUE(fresh.Paint(frame.View(), 22, 0, expected));
    EXPECT_EQ(last, expected) << "the last image is not the strip as it stands";
  }
}
