// An image of colour indices through the kitty graphics protocol: a PNG file (png_image.h)
// transmitted and shown at the cursor, which stays where it is, under a fixed image id and
// placement, so that each frame's image replaces the last in place.
//
// The commands follow the kitty graphics protocol document, "Terminal graphics protocol"
// (sw.kovidgoyal.net/kitty/graphics-protocol): "The graphics escape code" (ESC _ G control
// data ; payload ESC \), "Transferring pixel data" (PNG data, f=100; "Remote client": base64
// in chunks of at most 4096 bytes, m=1 on all but the last), "Display images on screen" (a=T
// transmits and shows, p= names the placement, C=1 leaves the cursor), "Deleting images"
// (a=d, d=I) and "Suppressing responses from the terminal" (q=2).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal_image/png_image.h"
#include "host/terminal_image/strip_protocol.h"
#include "pc/machine.h"

class KittyEncoder {
 public:
  explicit KittyEncoder(uint32_t id) : id_(id) {}

  // Appends to `out` the commands that transmit and show `image`, `width` x `height` colour
  // indices (0..15) row-major, in `colours`.
  void Append(const uint8_t* image, int width, int height, const std::array<pc::Rgb, 16>& colours,
              std::string& out);

 private:
  uint32_t id_;
  PngEncoder png_encoder_;
  std::string png_;
};

// Appends the commands that transmit `png` as image `id` and show it at the cursor as its
// placement 1, without replies or a cursor move: chunks of at most 4096 base64 bytes, each
// but the last marked that more follow, the keys on the first alone.
void AppendKittyTransmission(std::string_view png, uint32_t id, std::string& out);

// The command that deletes image `id` and frees its data.
std::string KittyImageDelete(uint32_t id);

// The strip as kitty image number kStripImageId, replaced in place by each new one and deleted
// with its data to take it off; the terminal neither scrolls for it nor redraws it for a
// palette change.
class KittyStrip final : public StripProtocol {
 public:
  static constexpr uint32_t kStripImageId = 2781;

  void Draw(const uint8_t* image, int width, int height, const std::array<pc::Rgb, 16>& colours,
            std::string& out) override {
    encoder_.Append(image, width, height, colours, out);
  }
  std::string Erase() const override { return KittyImageDelete(kStripImageId); }
  bool NeedsRowBelow() const override { return false; }
  bool PaletteChangesBlankIt() const override { return false; }

 private:
  KittyEncoder encoder_{kStripImageId};
};
