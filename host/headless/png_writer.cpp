#include "host/headless/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Where libpng's output goes, and the first reason it failed: the system's for a write,
// libpng's own for the rest.
struct PngSink {
  FILE* file;
  std::string error;
};

void WriteData(png_structp png, png_bytep data, size_t size) {
  PngSink& sink = *static_cast<PngSink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, size, sink.file) != size) {
    sink.error = std::strerror(errno);
    png_error(png, "write failed");
  }
}

void FlushData(png_structp) {}

// libpng's default handlers print to standard error; the reason goes into the sink instead.
void NoteError(png_structp png, png_const_charp message) {
  PngSink& sink = *static_cast<PngSink*>(png_get_error_ptr(png));
  if (sink.error.empty()) sink.error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string& error) {
  PngSink sink{std::fopen(path.c_str(), "wb"), ""};
  if (!sink.file) {
    error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, NoteError, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(sink.file);
    error = sink.error.empty() ? "PNG encoding failed" : sink.error;
    return false;
  }
  png_set_write_fn(png, &sink, WriteData, FlushData);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.rgb.data() + size_t(y) * image.width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(sink.file) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}
