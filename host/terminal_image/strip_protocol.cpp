#include "host/terminal_image/strip_protocol.h"

#include "host/terminal_image/kitty_image.h"
#include "host/terminal_image/sixel_image.h"

std::unique_ptr<StripProtocol> MakeStripProtocol(GraphicsMode mode) {
  switch (mode) {
    case GraphicsMode::kSixel:
      return std::make_unique<SixelStrip>();
    case GraphicsMode::kKitty:
      return std::make_unique<KittyStrip>();
    case GraphicsMode::kBraille:
      break;
  }
  return nullptr;
}
