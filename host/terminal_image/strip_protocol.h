// One image protocol's way of putting the strip on the terminal: what draws it, what takes it
// off again, and what the terminal asks of the screen around it. Each protocol is one class
// (SixelStrip in sixel_image.h, KittyStrip in kitty_image.h), so the painter and the host ask
// the protocol instead of telling the protocols apart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/terminal_image/graphics_mode.h"
#include "pc/machine.h"

class StripProtocol {
 public:
  virtual ~StripProtocol() = default;
  // Appends the image of `image`, `width` x `height` colour indices (0..15) row-major in
  // `colours`, drawn where the cursor stands and replacing the one drawn before. The cursor is
  // then wherever the terminal put it.
  virtual void Draw(const uint8_t* image, int width, int height,
                    const std::array<pc::Rgb, 16>& colours, std::string& out) = 0;
  // What takes the image off the terminal before the cells under it are cleared; empty when
  // the cells' clearing takes it.
  virtual std::string Erase() const = 0;
  // True when an image that reaches the terminal's last row makes the terminal scroll.
  virtual bool NeedsRowBelow() const = 0;
  // True when a change of the terminal's palette would show the image blank for a while.
  virtual bool PaletteChangesBlankIt() const = 0;
};

// The protocol of `mode`; none for braille.
std::unique_ptr<StripProtocol> MakeStripProtocol(GraphicsMode mode);
