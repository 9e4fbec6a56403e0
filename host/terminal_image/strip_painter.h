// The strip below the picture (the grid's rows 21 to 29, where the dots turn) as one image on
// the terminal's cells, for terminals that draw images: the screen's pixels scaled to the
// terminal's, in the colours the PC's registers have at that frame. The image is sent again
// only when the strip's pixels or one of the colours it shows changed, and an image of more
// pixels than kPixelsEveryFrame only on every few frames.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal_image/graphics_mode.h"
#include "host/terminal_image/strip_image.h"
#include "host/terminal_image/strip_protocol.h"
#include "pc/machine.h"

// The mode the strip is drawn in with the grid's last row at terminal row `grid_bottom` of
// `rows`: an image needs the cell size, and a row below the grid where its protocol asks for
// one.
GraphicsMode StripMode(GraphicsMode offered, CellPixels cell, int grid_bottom, int rows);

// What takes the strip's image off the terminal, before the cells under it are cleared.
std::string StripImageErase(GraphicsMode mode);

// The most pixels a strip's image may have to be sent on every frame: the strip on cells of 24
// x 48, 1,920 x 432. What a frame costs (the scaling, the encoding, the bytes) grows with the
// image, so a larger one is sent on every n-th frame only, n its pixels over these rounded up:
// a terminal that reports a huge cell, truly or not, costs the host about what one of these
// cells does (at kLargestCell, 5,120 x 1,152, every eighth frame).
constexpr size_t kPixelsEveryFrame = size_t(80 * 24) * size_t(kStripRows * 48);

class StripPainter {
 public:
  // kBraille paints nothing. A new mode or cell size draws the next image anew.
  void Set(GraphicsMode mode, CellPixels cell);
  bool Active() const { return protocol_ != nullptr; }
  // While such an image is shown, the terminal's palette must stay as it is.
  bool PaletteChangesBlankIt() const { return Active() && protocol_->PaletteChangesBlankIt(); }
  // The terminal lost the image (it was cleared): the next Paint draws it again.
  void Invalidate() { drawn_ = false; }
  // Appends the cursor's move to terminal `row`, `column` (from 0) and the image, when the
  // strip changed since the image last sent and its frames between images are over; true
  // when it did. A change held back is sent on the first frame allowed. The cursor is then
  // wherever the terminal put it.
  bool Paint(const pc::DisplayView& view, int row, int column, std::string& out);

 private:
  bool ShownColoursChanged(const pc::DisplayView& view);
  void NoteUsedColours(const uint8_t* pixels);

  std::unique_ptr<StripProtocol> protocol_;  // none: braille
  std::optional<StripScaler> scaler_;
  bool drawn_ = false;
  bool image_stale_ = true;        // image_ is not yet that of the strip's pixels as last changed
  bool held_ = false;              // a change waits for its frame
  uint32_t frames_per_image_ = 1;  // at least, from one image to the next
  uint32_t frames_since_image_ = 0;
  std::array<uint64_t, kStripRows> row_generations_{};  // of the strip's rows as last drawn
  std::array<pc::Rgb, 16> colours_{};                   // those the strip shows as last drawn
  bool used_known_ = false;                             // used_ is that of the pixels last drawn
  uint16_t used_ = 0;                                   // bit i: colour index i is in the strip
  std::vector<uint8_t> image_;
};
