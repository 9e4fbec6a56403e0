// The 8 x 16 character generator of the VGA: one glyph of 16 rows per CP437 code, the
// leftmost pixel of a row in bit 7. Generated at build time from GNU Unifont, whose 8 x 16
// glyphs stand in for the VGA's character ROM.
#pragma once

#include <cstdint>

namespace pc {

extern const uint8_t kFont8x16[256][16];

}  // namespace pc
