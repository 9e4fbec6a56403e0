#include "host/terminal_image/kitty_image.h"

#include <algorithm>

#include "host/terminal_image/base64.h"

namespace {

// 4096 base64 bytes a chunk at most, the protocol's limit: 3072 bytes of the file.
constexpr size_t kChunkBytes = 4096 / 4 * 3;
constexpr std::string_view kEnd = "\x1b\\";

}  // namespace

void KittyEncoder::Append(const uint8_t* image, int width, int height,
                          const std::array<pc::Rgb, 16>& colours, std::string& out) {
  png_encoder_.Encode(image, width, height, colours, png_);
  AppendKittyTransmission(png_, id_, out);
}

void AppendKittyTransmission(std::string_view png, uint32_t id, std::string& out) {
  size_t offset = 0;
  do {
    const size_t size = std::min(kChunkBytes, png.size() - offset);
    const bool more = offset + size < png.size();
    out += "\x1b_G";
    if (offset == 0) {
      // a=T transmit and show, f=100 PNG, q=2 no replies, C=1 the cursor stays.
      out += "a=T,f=100,i=" + std::to_string(id) + ",p=1,q=2,C=1,";
    }
    out += more ? "m=1;" : "m=0;";
    AppendBase64(png.substr(offset, size), out);
    out += kEnd;
    offset += size;
  } while (offset < png.size());
}

std::string KittyImageDelete(uint32_t id) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2" + std::string(kEnd);
}
