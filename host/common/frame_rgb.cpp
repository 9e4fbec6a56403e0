#include "host/common/frame_rgb.h"

#include "pc/font.h"

RgbImage RenderRgb(const pc::DisplayView& view) {
  RgbImage image;
  image.width = pc::kScreenWidth;
  if (view.mode == pc::VideoMode::kGraphics12h) {
    image.height = pc::kScreenHeight;
    image.rgb.resize(size_t(image.width) * image.height * 3);
    uint8_t* out = image.rgb.data();
    for (int i = 0; i < pc::kScreenWidth * pc::kScreenHeight; ++i) {
      const pc::Rgb& c = view.colours[view.pixels[i] & 0x0F];
      *out++ = c.r, *out++ = c.g, *out++ = c.b;
    }
    return image;
  }
  image.height = pc::kTextRows * pc::kCellHeight;
  image.rgb.resize(size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* out = image.rgb.data() + size_t(y) * image.width * 3;
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t* cell = view.text + ((y / pc::kCellHeight) * pc::kTextColumns + column) * 2;
      const uint8_t bits = pc::kFont8x16[cell[0]][y % pc::kCellHeight];
      const pc::Rgb& fg = view.colours[cell[1] & 0x0F];
      const pc::Rgb& bg = view.colours[cell[1] >> 4 & 0x07];  // bit 7 blinks
      for (int x = 0; x < pc::kCellWidth; ++x) {
        const pc::Rgb& c = (bits & (0x80 >> x)) ? fg : bg;
        *out++ = c.r, *out++ = c.g, *out++ = c.b;
      }
    }
  }
  return image;
}
