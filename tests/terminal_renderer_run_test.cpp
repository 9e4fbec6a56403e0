// What the terminal renderer sends over a whole recorded run (the fades, a few hundred frames
// of each of the four shapes, the grid moved once, the credits), kept as a hash: any change
// of the bytes it sends for the same frames shows here. (In palette mode a frame whose only
// change is the palette ends with an SGR reset, so that every terminal repaints.)
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "host/terminal/terminal_renderer.h"
#include "pc/machine.h"
#include "run_support.h"

namespace {

// FNV-1a, 64 bits.
uint64_t Hash(uint64_t hash, const std::string& bytes) {
  for (const char c : bytes) hash = (hash ^ uint8_t(c)) * 0x100000001B3u;
  return hash;
}

struct RecordedRun {
  ColourMode mode;
  bool synchronized;
  uint64_t hash;  // of every frame's bytes, each frame followed by its length
  size_t bytes;
};

void PrintTo(const RecordedRun& run, std::ostream* os) {
  *os << (run.mode == ColourMode::kPalette      ? "palette"
          : run.mode == ColourMode::kTrueColour ? "24-bit"
                                                : "256 colours")
      << (run.synchronized ? ", synchronized" : "");
}

class TerminalRendererRun : public ::testing::TestWithParam<RecordedRun> {};

TEST_P(TerminalRendererRun, SendsTheRecordedBytes) {
  const RecordedRun& expected = GetParam();
  uint64_t hash = 0xCBF29CE484222325u;
  size_t bytes = 0;
  std::string frame;
  for (const char* kind : {"1", "2", "3", "4"}) {
    TerminalRenderer renderer(expected.mode, expected.synchronized);
    renderer.Place(0, 0);
    RunScript script;
    script.command_line = kind;
    script.time = {12, 0, 0, 0};
    // A key cuts the fades short at 300; at 1100 the shape is 1100 frames on, at 1400 the
    // credits line shows, and a key ends the wait for it.
    script.keys = {{300, "x"}, {1400, "M"}, {1500, "x"}};
    script.at_retrace = [&](uint32_t retrace) {
      const pc::DisplayView view = pc::Display();
      if (view.mode != pc::VideoMode::kGraphics12h) return;
      if (retrace == 700) renderer.Place(2, 3);
      frame.clear();
      renderer.Render(view, frame);
      hash = Hash(hash, frame + std::to_string(frame.size()));
      bytes += frame.size();
    };
    ASSERT_EQ(RunHeadless(script).exit_code, 0);
  }
  EXPECT_EQ(bytes, expected.bytes);
  EXPECT_EQ(hash, expected.hash) << std::hex << "0x" << hash;
}

INSTANTIATE_TEST_SUITE_P(
    EveryColourMode, TerminalRendererRun,
    ::testing::Values(RecordedRun{ColourMode::kPalette, true, 0x1d757cfead25fcd4u, 800454},
                      RecordedRun{ColourMode::kPalette, false, 0xcf8449b7e0d0e2bdu, 720582},
                      RecordedRun{ColourMode::kTrueColour, true, 0x8269b34e47739960u, 12789411},
                      RecordedRun{ColourMode::kCube256, true, 0x223740954b8a594cu, 3633963}),
    [](const ::testing::TestParamInfo<RecordedRun>& info) {
      return std::string(info.param.mode == ColourMode::kPalette      ? "palette"
                         : info.param.mode == ColourMode::kTrueColour ? "truecolour"
                                                                      : "cube256") +
             (info.param.synchronized ? "_synchronized" : "");
    });

}  // namespace
