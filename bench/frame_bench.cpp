// The work of one animation frame, and each host's frame from the retrace to what it hands on.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "adscreen/adscreen.h"
#include "host/common/frame_rgb.h"
#include "host/headless/headless_host.h"
#include "host/terminal/frame_output.h"
#include "host/terminal/terminal_renderer.h"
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
    std::string why;
    std::unique_ptr<WindowView> view = WindowView::Open({int(state.range(0)), false}, why);
    if (!view) {
      state.SkipWithError(why.c_str());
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
