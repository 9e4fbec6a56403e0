#include "host/terminal/small_strip.h"

#include <algorithm>
#include <array>

#include "host/terminal_image/pixel_words.h"
#include "host/terminal_image/strip_image.h"
#include "pc/machine.h"

namespace {

constexpr int kColumns = pc::kTextColumns;
// Characters at the strip's top that make it a row of text: more than dots could form by chance.
constexpr int kTextCells = 8;

bool IsGlyph(const Cell& cell) {
  return cell.colour != Cell::kNoColour &&
         (cell.character < kBrailleBlank || cell.character > kBrailleBlank + 0xFF);
}

}  // namespace

// A dot is as many pixels wide as it is high (the terminal's cell is twice as high as wide),
// within the rounding of spreading the pixels evenly over the dots.
SmallStrip::Band SmallStrip::MakeBand(int first_pixel_row, int pixel_rows, int first_row,
                                      int rows) {
  Band band;
  band.first_pixel_row = first_pixel_row;
  band.pixel_rows = pixel_rows;
  band.first_row = first_row;
  const int dot_rows = 4 * rows;
  const int columns =
      std::min(kColumns, (pc::kScreenWidth * dot_rows + 2 * pixel_rows - 1) / (2 * pixel_rows));
  band.left = (kColumns - columns) / 2;
  band.dot_row.resize(size_t(pixel_rows));
  for (int y = 0; y < pixel_rows; ++y) band.dot_row[size_t(y)] = int16_t(y * dot_rows / pixel_rows);
  band.dot_column.resize(pc::kScreenWidth);
  for (int x = 0; x < pc::kScreenWidth; ++x) {
    band.dot_column[size_t(x)] = int16_t(x * 2 * columns / pc::kScreenWidth);
  }
  return band;
}

SmallStrip::SmallStrip(int rows)
    : rows_(rows),
      whole_(MakeBand(kStripTop, kStripHeight, 0, rows)),
      below_text_(
          MakeBand(kStripTop + pc::kCellHeight, kStripHeight - pc::kCellHeight, 1, rows - 1)) {}

// Each lit pixel raises its dot and counts for its cell's colour: the colour most of a cell's
// lit pixels have, the higher index on a tie, as in the grid. Black runs go eight at a step.
void SmallStrip::Squeeze(const uint8_t* pixels, const Band& band, std::vector<Cell>& cells) {
  const size_t first = size_t(band.first_row) * kColumns;
  dots_.assign(cells.size() - first, 0);
  counts_.assign(dots_.size(), {});
  for (int y = 0; y < band.pixel_rows; ++y) {
    const uint8_t* line = pixels + size_t(band.first_pixel_row + y) * pc::kScreenWidth;
    const int dot_row = band.dot_row[size_t(y)];
    for (int x0 = 0; x0 < pc::kScreenWidth; x0 += 8) {
      if ((LoadEightPixels(line + x0) & kEveryByte * 0x0F) == 0) continue;
      for (int x = x0; x < x0 + 8; ++x) {
        const uint8_t colour = line[x] & 0x0F;
        if (colour == 0) continue;
        const int dot_column = band.dot_column[size_t(x)];
        const size_t i = size_t(dot_row / 4 * kColumns + band.left + dot_column / 2);
        dots_[i] |= kBrailleDot[dot_row % 4][dot_column % 2];
        ++counts_[i][colour];
      }
    }
  }
  for (size_t i = 0; i < dots_.size(); ++i) {
    if (dots_[i] == 0) {
      cells[first + i] = Cell{};
      continue;
    }
    uint8_t colour = 1;
    for (uint8_t c = 2; c < 16; ++c) {
      if (counts_[i][c] >= counts_[i][colour]) colour = c;
    }
    cells[first + i] = {char32_t(kBrailleBlank + dots_[i]), colour};
  }
}

void SmallStrip::Classify(const uint8_t* pixels, std::vector<Cell>& cells) {
  cells.assign(size_t(rows_) * kColumns, Cell{});
  int glyphs = 0;
  for (int column = 0; column < kColumns; ++column) {
    cells[size_t(column)] = ClassifyCell(pixels, kStripFirstRow, column);
    glyphs += IsGlyph(cells[size_t(column)]);
  }
  if (glyphs >= kTextCells) {
    Squeeze(pixels, below_text_, cells);
  } else {
    Squeeze(pixels, whole_, cells);
  }
}
