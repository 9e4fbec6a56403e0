#include "host/terminal_image/png_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "host/terminal_image/pixel_words.h"

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr uint8_t kColourTypePalette = 3;
constexpr uint8_t kFilterNone = 0, kFilterUp = 2;
// Measured on the strip (bench/frame_bench.cpp): matching runs only is the fastest, 10 to 25%
// faster than level 1 and a third of the default level's time, for about 30% more bytes than
// the default level (about 530 a frame at 9 x 18 cells).
constexpr int kLevel = 1;
constexpr int kStrategy = Z_RLE;

void AppendBigEndian(uint32_t value, std::string& out) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

// A chunk: its length, type and data, and the CRC of type and data.
void AppendChunk(const char type[4], const uint8_t* data, size_t size, std::string& png) {
  AppendBigEndian(uint32_t(size), png);
  png.append(type, 4);
  png.append(reinterpret_cast<const char*>(data), size);
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // (zlib gives a null buffer's CRC as 0, whatever came before: IEND has no data.)
  if (size > 0) crc = crc32(crc, data, uInt(size));
  AppendBigEndian(crc, png);
}

// The colour indices `width` pixels of `row` use, a bit each; eight of colour 0 in one step.
uint16_t UsedColours(const uint8_t* row, int width) {
  uint16_t used = 0;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    if (LoadEightPixels(row + x) == 0) {
      used |= 1;
    } else {
      for (int i = 0; i < 8; ++i) used |= uint16_t(1u << row[x + i]);
    }
  }
  for (; x < width; ++x) used |= uint16_t(1u << row[x]);
  return used;
}

// Packs `width` pixels of `row`, each the palette entry `entry` gives its index, at `depth`
// bits a pixel, the first pixel in the highest bits. Eight pixels fill `depth` whole bytes.
void PackRow(const uint8_t* row, int width, const uint8_t entry[16], int depth, uint8_t* out) {
  for (int x = 0; x < width; x += 8) {
    const int pixels = std::min(8, width - x);
    if (pixels == 8 && entry[0] == 0 && LoadEightPixels(row + x) == 0) {  // the usual black
      std::memset(out, 0, depth);
      out += depth;
      continue;
    }
    uint32_t bits = 0;
    for (int i = 0; i < pixels; ++i) bits = (bits << depth) | entry[row[x + i]];
    bits <<= (8 - pixels) * depth;
    // The bytes the pixels fill (the row's last eight may be fewer), from the highest.
    const int bytes = (pixels * depth + 7) / 8;
    for (int b = depth - 1; b >= depth - bytes; --b) *out++ = uint8_t(bits >> (8 * b));
  }
}

}  // namespace

PngEncoder::PngEncoder() : stream_(std::make_unique<z_stream_s>()) {
  if (deflateInit2(stream_.get(), kLevel, Z_DEFLATED, 15, 8, kStrategy) != Z_OK) {
    throw std::runtime_error("zlib: deflateInit2 failed");
  }
}

PngEncoder::~PngEncoder() {
  deflateEnd(stream_.get());
}

void PngEncoder::Encode(const uint8_t* image, int width, int height,
                        const std::array<pc::Rgb, 16>& colours, std::string& png) {
  // The rows the same as the one above, which need neither a look at their colours nor
  // packing; and the colours the others use.
  repeated_.resize(height);
  uint16_t used = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image + size_t(y) * width;
    repeated_[y] = y > 0 && std::memcmp(row, row - width, width) == 0;
    if (!repeated_[y]) used |= UsedColours(row, width);
  }
  // The palette: the used colours in the order of their indices.
  uint8_t entry[16] = {};
  uint8_t palette[16 * 3];
  int entries = 0;
  for (int index = 0; index < 16; ++index) {
    if (!(used & (1u << index))) continue;
    entry[index] = uint8_t(entries);
    palette[3 * entries] = colours[index].r;
    palette[3 * entries + 1] = colours[index].g;
    palette[3 * entries + 2] = colours[index].b;
    ++entries;
  }
  const int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : 4;

  // Each row: its filter byte, then its pixels.
  const size_t row_bytes = (size_t(width) * depth + 7) / 8;
  rows_.resize((1 + row_bytes) * height);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = rows_.data() + (1 + row_bytes) * y;
    if (repeated_[y]) {
      out[0] = kFilterUp;
      std::memset(out + 1, 0, row_bytes);
    } else {
      out[0] = kFilterNone;
      PackRow(image + size_t(y) * width, width, entry, depth, out + 1);
    }
  }

  deflateReset(stream_.get());
  compressed_.resize(deflateBound(stream_.get(), uLong(rows_.size())));
  stream_->next_in = rows_.data();
  stream_->avail_in = uInt(rows_.size());
  stream_->next_out = compressed_.data();
  stream_->avail_out = uInt(compressed_.size());
  if (deflate(stream_.get(), Z_FINISH) != Z_STREAM_END) {
    throw std::runtime_error("zlib: deflate did not finish");
  }

  const uint8_t header[13] = {uint8_t(width >> 24),
                              uint8_t(width >> 16),
                              uint8_t(width >> 8),
                              uint8_t(width),
                              uint8_t(height >> 24),
                              uint8_t(height >> 16),
                              uint8_t(height >> 8),
                              uint8_t(height),
                              uint8_t(depth),
                              kColourTypePalette,
                              0,
                              0,
                              0};
  png.assign(kSignature, 8);
  AppendChunk("IHDR", header, sizeof header, png);
  AppendChunk("PLTE", palette, 3 * entries, png);
  AppendChunk("IDAT", compressed_.data(), stream_->total_out, png);
  AppendChunk("IEND", nullptr, 0, png);
}
