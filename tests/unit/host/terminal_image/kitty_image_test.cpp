// The kitty graphics protocol's commands: the chunking of a payload, base64, and the PNG files
// read back with libpng as the colours of the image's pixels.
#include "host/terminal_image/kitty_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "host/terminal_image/base64.h"
#include "host/terminal_image/png_image.h"

namespace {

TEST(Base64, KnownAnswers) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {std::string("\xff\xfe\x00", 3), "//4A"},
                                                       {"\xff\xfe", "//4="},
                                                       {std::string("\x00\x10\x83", 3), "ABCD"}};
  for (const auto& [bytes, text] : cases) {
    std::string out = ">";
    AppendBase64(bytes, out);
    EXPECT_EQ(out, ">" + text) << bytes;
  }
}

// The commands of a transmission, split at their ends.
std::vector<std::string> Commands(const std::string& out) {
  std::vector<std::string> commands;
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find("\x1b\\", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unterminated command at " << start;
      break;
    }
    commands.push_back(out.substr(start, end - start));
    start = end + 2;
  }
  return commands;
}

TEST(KittyImage, PayloadsAreSentInChunksOfAtMost4096Base64BytesKeysOnTheFirst) {
  std::mt19937 random(1);
  // 3072 bytes are 4096 base64 bytes exactly.
  for (size_t size : {size_t(1), size_t(3071), size_t(3072), size_t(3073), size_t(2 * 3072 + 1),
                      size_t(5 * 3072)}) {
    SCOPED_TRACE(size);
    std::string payload(size, 0);
    for (char& byte : payload) byte = char(random());
    std::string out;
    AppendKittyTransmission(payload, 7, out);
    const std::vector<std::string> commands = Commands(out);
    ASSERT_EQ(commands.size(), (size + 3071) / 3072);
    std::string base64;
    for (size_t k = 0; k < commands.size(); ++k) {
      const bool last = k + 1 == commands.size();
      const std::string head = std::string(k == 0 ? "\x1b_Ga=T,f=100,i=7,p=1,q=2,C=1," : "\x1b_G") +
                               (last ? "m=0;" : "m=1;");
      ASSERT_EQ(commands[k].substr(0, head.size()), head) << "chunk " << k;
      const std::string chunk = commands[k].substr(head.size());
      EXPECT_EQ(chunk.size(), last ? (size - 3072 * k + 2) / 3 * 4 : 4096) << "chunk " << k;
      base64 += chunk;
    }
    std::string whole;
    AppendBase64(payload, whole);
    EXPECT_EQ(base64, whole);
  }
}

TEST(KittyImage, DeleteFreesTheImagesData) {
  EXPECT_EQ(KittyImageDelete(42), "\x1b_Ga=d,d=I,i=42,q=2\x1b\\");
}

std::array<pc::Rgb, 16> Colours() {
  std::array<pc::Rgb, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[size_t(i)] = {uint8_t(i * 16 + 3), uint8_t(250 - i * 7), uint8_t(i * i)};
  }
  return colours;
}

// `png` read with libpng: its pixels as RGB, and its palette's size and bit depth.
struct ReadPng {
  bool ok = false;
  int width = 0, height = 0, entries = 0, depth = 0;
  std::vector<uint8_t> rgb;
};

ReadPng Read(const std::string& png) {
  ReadPng read;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return read;
  image.format = PNG_FORMAT_RGB;
  read.width = int(image.width);
  read.height = int(image.height);
  read.entries = int(image.colormap_entries);
  read.depth = uint8_t(png[24]);  // IHDR's bit depth
  read.rgb.resize(PNG_IMAGE_SIZE(image));
  read.ok = png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr) != 0;
  if (!read.ok) ADD_FAILURE() << image.message;
  return read;
}

// The types of `png`'s chunks in order, each checked against its CRC, which libpng's reading
// leaves unchecked on IEND (a terminal's decoder may reject the file for it).
std::vector<std::string> ChunkTypes(const std::string& png) {
  std::vector<std::string> types;
  const auto word = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t size = word(at);
    const std::string type = png.substr(at + 4, 4);
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), uInt(4 + size)));
    EXPECT_EQ(word(at + 8 + size), crc) << type;
    types.push_back(type);
    at += 12 + size;
  }
  return types;
}

TEST(PngImage, ReadsBackAsTheImagesColoursAtTheFewestBitsTheColoursNeed) {
  struct Case {
    const char* what;
    int width, height, colours, depth;
  };
  const Case cases[] = {
      {"black and white, rows repeated", 720, 162, 2, 1},
      {"one colour", 64, 9, 1, 1},
      {"three colours, a width that is no multiple of 8", 13, 5, 3, 2},
      {"four colours", 640, 153, 4, 2},
      {"five colours", 21, 30, 5, 4},
      {"every colour", 800, 171, 16, 4},
  };
  const std::array<pc::Rgb, 16> colours = Colours();
  PngEncoder kept;  // one encoder for all, as a host keeps it, makes the same files
  std::mt19937 random(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The highest indices, so that the palette's entries are not the indices.
    std::vector<uint8_t> image(size_t(c.width) * c.height, uint8_t(16 - c.colours));
    for (int y = 0; y < c.height; ++y) {
      // Rows 1, 4, 7, ... repeat the one above, the rest are random; the last row of the odd
      // width is packed, so that writing past a row's end shows.
      for (int x = 0; x < c.width; ++x) {
        uint8_t& pixel = image[size_t(y) * c.width + x];
        pixel = y % 3 == 1 ? image[size_t(y - 1) * c.width + x]
                           : uint8_t(15 - random() % unsigned(c.colours));
      }
    }
    std::string png, again;
    PngEncoder().Encode(image.data(), c.width, c.height, colours, png);
    kept.Encode(image.data(), c.width, c.height, colours, again);
    EXPECT_EQ(again, png);
    EXPECT_EQ(ChunkTypes(png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    const ReadPng read = Read(png);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.entries, c.colours);
    EXPECT_EQ(read.depth, c.depth);
    for (size_t i = 0; i < image.size(); ++i) {
      const pc::Rgb& want = colours[image[i]];
      ASSERT_EQ((pc::Rgb{read.rgb[3 * i], read.rgb[3 * i + 1], read.rgb[3 * i + 2]}), want)
          << "pixel " << i;
    }
  }
}

TEST(KittyImage, TransmitsTheImagesPng) {
  std::vector<uint8_t> image(size_t(640) * 153);
  image[1000] = 15;
  KittyEncoder encoder(3);
  std::string out;
  encoder.Append(image.data(), 640, 153, Colours(), out);
  std::string png;
  PngEncoder().Encode(image.data(), 640, 153, Colours(), png);
  std::string expected;
  AppendKittyTransmission(png, 3, expected);
  EXPECT_EQ(out, expected);
}

}  // namespace
