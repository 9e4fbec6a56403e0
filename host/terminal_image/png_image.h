// An image of colour indices as a PNG file, for the kitty graphics protocol. The palette holds
// only the colours the image uses (in the order of their indices) at the fewest bits a pixel
// that holds them; a row the same as the one above is filtered "Up", so that it is all zeros.
// Its own writer on zlib, not libpng (which writes --png): libpng took six times as long for
// the same file, 242 against 40 us a frame (bench/README.md, BM_KittyLibpngStrip).
//
// The file follows the W3C Recommendation "Portable Network Graphics (PNG)", second edition
// (ISO/IEC 15948): 5.2 the signature, 5.3 the chunk layout with the CRC of 5.5, 11.2.2 to 11.2.5
// the chunks IHDR (colour type 3, bit depth 1, 2 or 4), PLTE, IDAT and IEND, 7.2 scanlines with
// pixels packed from the high bits, 9.2 the filter types None and Up, and 10.1 compression method
// 0, a zlib stream (RFC 1950) of deflate (RFC 1951).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

struct z_stream_s;

class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Replaces `png` with the PNG file of `image`, `width` x `height` colour indices (0..15)
  // row-major, in `colours`.
  void Encode(const uint8_t* image, int width, int height, const std::array<pc::Rgb, 16>& colours,
              std::string& png);

 private:
  std::unique_ptr<z_stream_s> stream_;  // kept from frame to frame: no allocation per image
  std::vector<bool> repeated_;          // rows the same as the one above
  std::vector<uint8_t> rows_;           // the filtered rows that IDAT compresses
  std::vector<uint8_t> compressed_;
};
