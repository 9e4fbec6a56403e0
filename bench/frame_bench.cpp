// The work of one animation frame, and turning a frame into what a host shows.
#include <benchmark/benchmark.h>

#include <string>

#include "adscreen/adscreen.h"
#include "host/common/frame_rgb.h"
#include "host/headless/headless_host.h"
#include "host/terminal/terminal_renderer.h"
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

// What the terminal host sends for one animation frame of kind 4, after the frames before it
// were sent: the cells that changed, and in palette mode the entries whose colours changed.
// The frame's own work is not timed. "bytes" is the output per frame.
void BM_RenderTerminal(benchmark::State& state, ColourMode mode) {
  PrepareAnimation(4, 40);
  TerminalRenderer renderer(mode, true);
  std::string out;
  renderer.Render(pc::Display(), out);  // the first frame draws every cell
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AnimateFrame();
    out.clear();
    state.ResumeTiming();
    renderer.Render(pc::Display(), out);
    bytes += out.size();
  }
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_RenderTerminal, palette, ColourMode::kPalette);
BENCHMARK_CAPTURE(BM_RenderTerminal, truecolour, ColourMode::kTrueColour);

}  // namespace
