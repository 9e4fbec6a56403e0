// The work of one animation frame, and each host's frame from the retrace to what it hands on.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "host/common/frame_rgb.h"
#include "host/headless/headless_host.h"
#include "host/terminal/frame_output.h"
#include "host/terminal/terminal_renderer.h"
#include "host/terminal_image/kitty_image.h"
#include "host/terminal_image/sixel_image.h"
#include "host/terminal_image/strip_image.h"
#include "host/window/window_view.h"
#include "main/intro.h"
#include "object/animation.h"
#include "palette/cycle.h"
#include "pc/machine.h"
#include "video/video.h"

namespace {

HeadlessHost bench_host;

// A PC in mode 12h showing the picture, with the intro's state as the animation has it after
// `frames` frames of shape `kind`.
void PrepareAnimation(uint8_t kind, int frames) {
  ResetIntroGlobals();
  pc::PowerOn(bench_host, "");
  SetGraphicsMode();
  ShowAdScreen();
  ShapeKind = kind;
  SizeStep = 1;
  StartColourCycle();
  for (int f = 0; f < frames; ++f) AnimateFrame();
}

// Colours, 50 dots erased, turned, projected and drawn, the size step and the new shape, the
// angles: everything of a frame but the retrace wait and the key test.
void BM_AnimationFrame(benchmark::State& state) {
  PrepareAnimation(uint8_t(state.range(0)), 40);
  for (auto _ : state) AnimateFrame();
}
BENCHMARK(BM_AnimationFrame)->DenseRange(1, 4)->ArgName("kind");

void BM_RenderRgb(benchmark::State& state) {
  PrepareAnimation(4, 40);
  for (auto _ : state) benchmark::DoNotOptimize(RenderRgb(pc::Display()));
}
BENCHMARK(BM_RenderRgb);

// The terminal host's frame as its retrace handler runs it, for one animation frame of kind 4
// after the frames before it were sent: the cells that changed (in palette mode the entries
// whose colours changed too) into the bytes of the frame, written to a pseudo-terminal. The
// animation's own work, and the terminal's side reading the bytes, are not timed. "bytes" is
// the output per frame.
void BM_TerminalFrame(benchmark::State& state, ColourMode mode) {
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  PrepareAnimation(4, 40);
  TerminalRenderer renderer(mode, true);
  FrameOutput output(slave);
  std::string frame;
  renderer.Render(pc::Display(), frame);  // the first frame draws every cell
  output.WriteFrame(frame);
  size_t bytes = 0;
  char sink[65536];
  for (auto _ : state) {
    state.PauseTiming();
    while (read(master, sink, sizeof sink) == sizeof sink) {
    }
    AnimateFrame();
    state.ResumeTiming();
    frame.clear();
    renderer.Render(pc::Display(), frame);
    output.WriteFrame(frame);
    bytes += frame.size();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
  close(slave);
  close(master);
}
BENCHMARK_CAPTURE(BM_TerminalFrame, palette, ColourMode::kPalette);
BENCHMARK_CAPTURE(BM_TerminalFrame, truecolour, ColourMode::kTrueColour);

// The dot strip as an image at the cell size given (width, height in the terminal's pixels):
// the strips of kFrames consecutive animation frames of kind 4, which the benchmarks take by
// turns; with "text" 1 a line of 39 characters in colour 15 at the strip's top too, as the
// credits line stands there. "bytes" is the output per frame.
constexpr int kFrames = 64;
constexpr auto kTextLine = MakeLengthPrefixed("A line of text as long as the credits..");

struct Strips {
  std::vector<std::vector<uint8_t>> screens, images;
  std::array<pc::Rgb, 16> colours;
  int width = 0, height = 0;
};

Strips MakeStrips(const benchmark::State& state) {
  PrepareAnimation(4, 40);
  if (state.range(2)) WriteTeletype(kTextLine.data(), 15);
  const StripScaler scaler({int(state.range(0)), int(state.range(1))});
  Strips strips;
  strips.width = scaler.Width();
  strips.height = scaler.Height();
  for (int f = 0; f < kFrames; ++f) {
    AnimateFrame();
    const pc::DisplayView view = pc::Display();
    strips.screens.emplace_back(view.pixels, view.pixels + pc::kScreenWidth * pc::kScreenHeight);
    strips.images.emplace_back();
    scaler.Scale(view.pixels, strips.images.back());
    strips.colours = view.colours;
  }
  return strips;
}

void BM_ScaleStrip(benchmark::State& state) {
  const Strips strips = MakeStrips(state);
  const StripScaler scaler({int(state.range(0)), int(state.range(1))});
  std::vector<uint8_t> image;
  size_t f = 0;
  for (auto _ : state) {
    scaler.Scale(strips.screens[f++ % kFrames].data(), image);
    benchmark::DoNotOptimize(image.data());
  }
}

// One encoder's frames; `encode` appends a frame's image to the string.
template <typename Encode>
void EncodeStrips(benchmark::State& state, const Strips& strips, Encode encode) {
  std::string out;
  size_t bytes = 0, f = 0;
  for (auto _ : state) {
    out.clear();
    encode(strips.images[f++ % kFrames].data(), out);
    bytes += out.size();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

void BM_SixelStrip(benchmark::State& state) {
  const Strips strips = MakeStrips(state);
  SixelEncoder encoder;
  EncodeStrips(state, strips, [&](const uint8_t* image, std::string& out) {
    encoder.Append(image, strips.width, strips.height, strips.colours, out);
  });
}

void BM_KittyStrip(benchmark::State& state) {
  const Strips strips = MakeStrips(state);
  KittyEncoder encoder(1);
  EncodeStrips(state, strips, [&](const uint8_t* image, std::string& out) {
    encoder.Append(image, strips.width, strips.height, strips.colours, out);
  });
}

// The kitty protocol's other way, for comparison: the pixels as RGB (f=24), compressed with
// zlib (o=z) at level 1, in base64 chunks.
void BM_KittyRgbStrip(benchmark::State& state) {
  const Strips strips = MakeStrips(state);
  std::vector<uint8_t> rgb(size_t(strips.width) * strips.height * 3);
  std::vector<uint8_t> compressed(compressBound(uLong(rgb.size())));
  EncodeStrips(state, strips, [&](const uint8_t* image, std::string& out) {
    for (size_t i = 0; i < size_t(strips.width) * strips.height; ++i) {
      const pc::Rgb& c = strips.colours[image[i]];
      rgb[3 * i] = c.r;
      rgb[3 * i + 1] = c.g;
      rgb[3 * i + 2] = c.b;
    }
    uLongf size = uLongf(compressed.size());
    compress2(compressed.data(), &size, rgb.data(), uLong(rgb.size()), 1);
    AppendKittyTransmission(
        std::string_view(reinterpret_cast<const char*>(compressed.data()), size), 1, out);
  });
}

// The same palette PNG as KittyStrip's own writer (the used colours, the fewest bits a pixel,
// filters None or Up, zlib level 1 and Z_RLE) written by libpng, for comparison: libpng picks
// each row's filter by its heuristic and takes a write struct per image.
void AppendPngData(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void BM_KittyLibpngStrip(benchmark::State& state) {
  const Strips strips = MakeStrips(state);
  std::string file;
  std::vector<uint8_t> row(size_t(strips.width));
  EncodeStrips(state, strips, [&](const uint8_t* image, std::string& out) {
    const size_t pixels = size_t(strips.width) * strips.height;
    uint16_t used = 0;
    for (size_t i = 0; i < pixels; ++i) used |= uint16_t(1u << image[i]);
    uint8_t entry[16] = {};
    png_color palette[16];
    int entries = 0;
    for (int index = 0; index < 16; ++index) {
      if (!(used & (1u << index))) continue;
      entry[index] = uint8_t(entries);
      palette[entries++] = {strips.colours[index].r, strips.colours[index].g,
                            strips.colours[index].b};
    }
    const int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : 4;
    file.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, AppendPngData, nullptr);
    png_set_IHDR(png, info, png_uint_32(strips.width), png_uint_32(strips.height), depth,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, entries);
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    png_set_packing(png);
    for (int y = 0; y < strips.height; ++y) {
      const uint8_t* indices = image + size_t(y) * strips.width;
      for (int x = 0; x < strips.width; ++x) row[size_t(x)] = entry[indices[x]];
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    AppendKittyTransmission(file, 1, out);
  });
}

#define STRIP_CELLS                       \
  ->ArgsProduct({{8}, {17}, {0, 1}})      \
      ->ArgsProduct({{9}, {18}, {0, 1}})  \
      ->ArgsProduct({{10}, {19}, {0, 1}}) \
      ->ArgsProduct({{64}, {128}, {0}})   \
      ->ArgNames({"w", "h", "text"})
BENCHMARK(BM_ScaleStrip) STRIP_CELLS;
BENCHMARK(BM_SixelStrip) STRIP_CELLS;
BENCHMARK(BM_KittyStrip) STRIP_CELLS;
BENCHMARK(BM_KittyRgbStrip) STRIP_CELLS;
BENCHMARK(BM_KittyLibpngStrip) STRIP_CELLS;
#undef STRIP_CELLS

// The window host's frame as its retrace handler runs it, for one animation frame of kind 4:
// the rows whose pixels or colours changed painted into the window's surface at the scale
// given, and handed to SDL. SDL's dummy video driver stands for the desktop, so the pixels go
// no further than the surface.
void BM_WindowFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    std::string error;
    std::unique_ptr<WindowView> view = WindowView::Open({int(state.range(0)), false}, error);
    if (!view) {
      state.SkipWithError(error.c_str());
    } else {
      PrepareAnimation(4, 40);
      view->Show(pc::Display());  // the first frame paints every pixel
      for (auto _ : state) {
        state.PauseTiming();
        AnimateFrame();
        state.ResumeTiming();
        view->Show(pc::Display());
      }
    }
  }
  SDL_Quit();
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(2)->ArgName("scale");

}  // namespace
