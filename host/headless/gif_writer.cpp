#include "host/headless/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr uint16_t kLongestDelay = 0xFFFF;

// The application extension that makes a clip loop: "NETSCAPE2.0", then sub-block 1 with a
// 16-bit little-endian loop count, 0 meaning forever.
bool PutLoopForever(GifFileType* gif) {
  static const uint8_t kIdentifier[] = "NETSCAPE2.0";
  static const uint8_t kLoopCount[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, kIdentifier) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopCount, kLoopCount) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifWriter::~GifWriter() {
  if (gif_) EGifCloseFile(gif_, nullptr);
  if (sink_.file) std::fclose(sink_.file);
  GifFreeMapObject(colour_map_);
}

// giflib's output function: its own would only say that a write failed, not why.
int GifWriter::WriteToSink(GifFileType* gif, const uint8_t* data, int size) {
  Sink& sink = *static_cast<Sink*>(gif->UserData);
  if (std::fwrite(data, 1, size_t(size), sink.file) == size_t(size)) return size;
  if (sink.error.empty()) sink.error = std::strerror(errno);
  return 0;
}

bool GifWriter::Open(const std::string& path, std::string& error) {
  // Opened here rather than by giflib, which would make the file readable by its owner only.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || !(sink_.file = fdopen(fd, "wb"))) {
    error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  int code = 0;
  gif_ = EGifOpen(&sink_, WriteToSink, &code);
  if (!gif_) {
    error = GifErrorString(code);
    return false;
  }
  colour_map_ = GifMakeMapObject(16, nullptr);
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, pc::kScreenWidth, pc::kScreenHeight, 8, 0, nullptr) != GIF_OK ||
      !PutLoopForever(gif_)) {
    return Fail(error);
  }
  return true;
}

bool GifWriter::WriteFrame(const GifRect& rect, uint8_t* indices,
                           const std::array<pc::Rgb, 16>& colours, uint64_t delay,
                           std::string& error) {
  for (int i = 0; i < 16; ++i) {
    colour_map_->Colors[i] = {colours[i].r, colours[i].g, colours[i].b};
  }
  uint16_t part = uint16_t(std::min<uint64_t>(delay, kLongestDelay));
  if (!WriteImage(rect, indices, part)) return Fail(error);
  for (delay -= part; delay > 0; delay -= part) {
    part = uint16_t(std::min<uint64_t>(delay, kLongestDelay));
    if (!WriteImage({rect.left, rect.top, 1, 1}, indices, part)) return Fail(error);
  }
  return true;
}

bool GifWriter::WriteImage(const GifRect& rect, uint8_t* indices, uint16_t delay) {
  const GraphicsControlBlock control = {DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, colour_map_) !=
          GIF_OK) {
    return false;
  }
  for (int y = 0; y < rect.height; ++y) {
    if (EGifPutLine(gif_, indices + size_t(y) * rect.width, rect.width) != GIF_OK) return false;
  }
  return true;
}

bool GifWriter::Close(std::string& error) {
  int code = 0;
  const int result = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (result != GIF_OK) {
    error = sink_.error.empty() ? GifErrorString(code) : sink_.error;
    return false;
  }
  const int closed = std::fclose(sink_.file);
  sink_.file = nullptr;
  if (closed != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

bool GifWriter::Fail(std::string& error) {
  error = sink_.error.empty() ? GifErrorString(gif_->Error) : sink_.error;
  return false;
}
