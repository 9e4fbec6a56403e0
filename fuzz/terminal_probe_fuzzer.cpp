// A terminal's answers to the start-up probe, whatever they are, through the probe's decision
// to the strip's image: the first byte says whether the terminal is a multiplexer's, the next
// eight are the terminal device's size (columns, rows, width and height in pixels, 16 bits
// each, as TIOCGWINSZ gives them), the rest is what the terminal sends. The answers up to the
// device attributes are the probe's; size reports after them are those that follow a resize.
// Every cell size that comes out must be unknown or within 1 to kLargestCell, an image mode
// needs one, and the image scaled and encoded for it stays within what that cell makes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal_image/strip_painter.h"

namespace {

constexpr size_t kHeader = 9;
constexpr size_t kMaxRead = 1024;  // as the probe and the host read
// The images drawn for one input: the probe's and a few after resizes keep each input short.
constexpr int kMostImages = 3;

[[noreturn]] void Fail(const char* what, CellPixels cell) {
  std::fprintf(stderr, "terminal probe: %s (cell %d x %d)\n", what, cell.width, cell.height);
  std::abort();
}

void CheckCell(CellPixels cell) {
  if (cell == CellPixels{}) return;
  if (!cell.Known() || cell.width > kLargestCell.width || cell.height > kLargestCell.height) {
    Fail("a cell size past the bounds", cell);
  }
}

// The screen as the animation leaves it: a few lit dots in the strip, colours of every index.
struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(pc::kScreenWidth) * pc::kScreenHeight);
  std::array<uint64_t, pc::kGraphicsRows> row_generations{};
  pc::DisplayView view;

  Screen() {
    for (int i = 0; i < 50; ++i) {
      const int x = 1 + i * 12, y = kStripTop + (i * 37) % kStripHeight;
      pixels[size_t(y) * pc::kScreenWidth + size_t(x)] = uint8_t(i % 16);
    }
    row_generations.fill(1);
    view.mode = pc::VideoMode::kGraphics12h;
    view.pixels = pixels.data();
    view.row_generations = row_generations.data();
    for (int i = 0; i < 16; ++i) view.colours[size_t(i)] = {uint8_t(i * 16), uint8_t(255 - i), 7};
  }
};

// Draws the strip once in `mode` at `cell`, as the host does, and checks the image's bytes: a
// sixel image has at most a few bytes a pixel column of each band, a kitty image a PNG that
// is no larger than its pixels with some framing.
void Draw(GraphicsMode mode, CellPixels cell) {
  static const Screen screen;
  StripPainter painter;
  painter.Set(mode, cell);
  std::string out;
  painter.Paint(screen.view, 0, 0, out);
  const size_t pixels = size_t(pc::kTextColumns) * cell.width * kStripRows * cell.height;
  if (out.size() > 2 * pixels + 65536) Fail("an image larger than its pixels", cell);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  auto word = [&](size_t at) { return int(data[at] | data[at + 1] << 8); };
  TerminalPlace place;
  place.multiplexer = data[0] & 1;
  place.size = {word(1), word(3), word(5), word(7)};
  const std::string_view answers(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);

  KeyDecoder decoder;
  ProbeAnswers probed;
  PixelReports later;  // the reports after the probe's end, as the host keeps them
  TerminalFeatures features;
  int images = 0;
  std::vector<TerminalInput> inputs;
  for (size_t at = 0; at < answers.size(); at += kMaxRead) {
    inputs.clear();
    decoder.Feed(answers.substr(at, kMaxRead), inputs);
    for (const TerminalInput& input : inputs) {
      if (!probed.ended) {
        probed.Take(input);
        if (!probed.ended) continue;
        features = DecideFeatures(probed, place);
        CheckCell(features.cell);
        if (features.graphics != GraphicsMode::kBraille && !features.cell.Known()) {
          Fail("an image without a cell size", features.cell);
        }
        if (features.graphics == GraphicsMode::kKitty && place.multiplexer) {
          Fail("the kitty protocol inside a multiplexer", features.cell);
        }
        if (features.graphics != GraphicsMode::kBraille && images++ < kMostImages) {
          Draw(features.graphics, features.cell);
        }
        continue;
      }
      if (!later.Take(input)) continue;
      const CellPixels cell = CellSize(later, place.size);
      CheckCell(cell);
      if (cell.Known() && features.graphics != GraphicsMode::kBraille && images++ < kMostImages) {
        Draw(features.graphics, cell);
      }
    }
  }
  if (!probed.ended) CheckCell(DecideFeatures(probed, place).cell);
  return 0;
}
