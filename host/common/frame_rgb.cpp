#include "host/common/frame_rgb.h"

#include "pc/font.h"

RgbImage RenderRgb(const pc::DisplayView& view) {
  RgbImage image;
  image.width = pc::kScreenWidth;
  std::vector<uint8_t> text_indices;
  const uint8_t* indices = view.pixels;
  if (view.mode == pc::VideoMode::kGraphics12h) {
    image.height = pc::kScreenHeight;
  } else {
    image.height = pc::kTextRows * pc::kCellHeight;
    text_indices = TextScreenIndices(view);
    indices = text_indices.data();
  }
  image.rgb.resize(size_t(image.width) * image.height * 3);
  uint8_t* out = image.rgb.data();
  for (int i = 0; i < image.width * image.height; ++i) {
    const pc::Rgb& c = view.colours[indices[i] & 0x0F];
    *out++ = c.r, *out++ = c.g, *out++ = c.b;
  }
  return image;
}

std::vector<uint8_t> TextScreenIndices(const pc::DisplayView& view) {
  const int height = pc::kTextRows * pc::kCellHeight;
  std::vector<uint8_t> indices(size_t(pc::kScreenWidth) * height);
  uint8_t* out = indices.data();
  for (int y = 0; y < height; ++y) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const uint8_t* cell = view.text + ((y / pc::kCellHeight) * pc::kTextColumns + column) * 2;
      const uint8_t bits = pc::kFont8x16[cell[0]][y % pc::kCellHeight];
      const uint8_t fg = cell[1] & 0x0F, bg = cell[1] >> 4 & 0x07;
      for (int x = 0; x < pc::kCellWidth; ++x) *out++ = (bits & (0x80 >> x)) ? fg : bg;
    }
  }
  return indices;
}
