// An image of colour indices as one sixel image, drawn where the cursor stands. Every pixel
// is painted in its own colour, colour 0 too, since an earlier image lies under it; the
// image leaves unset (transparent) only the bits of its last band of six rows that lie below
// it, so that nothing under the image is touched.
//
// The format follows DEC's VT330/VT340 Programmer Reference Manual, Volume 2 (Graphics
// Programming), chapter 14, "Sixel Graphics": the device control string ESC P 0;1;0 q ...
// ESC \ (P2 = 1: a pixel left 0 keeps its colour), raster attributes (" 1;1;width;height:
// square pixels), colour introducers (# index;2;r;g;b, RGB in percent), the repeat introducer
// (!), graphics carriage return ($) and graphics new line (-).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/terminal_image/strip_protocol.h"
#include "pc/machine.h"

class SixelEncoder {
 public:
  // Appends to `out` the sixel image of `image`, `width` x `height` colour indices (0..15)
  // row-major, in `colours`: the colour registers of only the indices it uses, then bands of
  // six rows, each colour's sixels run-length encoded.
  void Append(const uint8_t* image, int width, int height, const std::array<pc::Rgb, 16>& colours,
              std::string& out);

 private:
  // One colour's sixels in the band being encoded: the run not yet written, and the text.
  struct Colour {
    int next = 0;  // the first column after those given
    char run = 0;
    int count = 0;
    std::string text;
  };

  void Add(int colour, int column, char sixel, int count);
  void AddRun(Colour& colour, char sixel, int count);
  static void WriteRun(Colour& colour);
  void EncodeBand(const uint8_t* rows, int width, int band_rows);
  void AppendBand();

  std::array<Colour, 16> band_;
  uint16_t band_colours_ = 0;  // the colours in the band, a bit each
  std::string bands_;          // the image's bands, written after the colour registers
};

// The strip as a sixel image. Its cells' clearing takes it off. A sixel image that reaches the
// terminal's last row makes terminals scroll the whole screen (xterm does so whatever mode 8452
// says). A palette change makes xterm draw its whole window anew, the sixel image last and
// slowly: the strip shows blank for much of each frame.
class SixelStrip final : public StripProtocol {
 public:
  void Draw(const uint8_t* image, int width, int height, const std::array<pc::Rgb, 16>& colours,
            std::string& out) override {
    encoder_.Append(image, width, height, colours, out);
  }
  std::string Erase() const override { return ""; }
  bool NeedsRowBelow() const override { return true; }
  bool PaletteChangesBlankIt() const override { return true; }

 private:
  SixelEncoder encoder_;
};
