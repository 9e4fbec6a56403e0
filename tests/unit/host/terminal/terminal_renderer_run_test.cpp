// What the terminal renderer sends over whole recorded runs (the fades, a few hundred frames
// of each of the four shapes, the grid moved once, the credits), kept in tests/golden/terminal:
// chosen frames byte for byte in readable files, and every frame of each run as a digest, so
// that any change of the bytes sent for the same frames shows here. (In palette mode a frame
// whose only change is the palette ends with an SGR that changes nothing, so that every
// terminal repaints.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/terminal_renderer.h"
#include "pc/machine.h"
#include "tests/support/golden_file.h"
#include "tests/support/run.h"

namespace {

struct RendererSetup {
  ColourMode mode;
  bool synchronized;
  bool ascii = false;
  bool default_background = false;
};

std::string Describe(const RendererSetup& setup) {
  std::string text = setup.mode == ColourMode::kPalette      ? "palette"
                     : setup.mode == ColourMode::kTrueColour ? "24-bit"
                                                             : "256 colours";
  if (setup.synchronized) text += ", synchronized";
  if (setup.ascii) text += ", ASCII";
  if (setup.default_background) text += ", default background";
  return text;
}

// Runs the intro with shape `kind` and hands `frame` what the renderer sends for each frame
// of mode 12h. A key cuts the fades short at retrace 300 (the fade in then takes one step a
// register, up to 305), the grid moves at 700, at 1400 the key M ends the animation and the
// credits line shows (1401), and a key ends the wait for it.
void RecordRun(const RendererSetup& setup, const std::string& kind,
               const std::function<void(uint32_t retrace, const std::string& bytes)>& frame) {
  TerminalRenderer renderer(setup.mode, setup.synchronized);
  renderer.SetAscii(setup.ascii);
  renderer.SetDefaultBackground(setup.default_background);
  renderer.Place(0, 0);
  RunScript script;
  script.command_line = kind;
  script.time = {12, 0, 0, 0};
  script.keys = {{300, "x"}, {1400, "M"}, {1500, "x"}};
  std::string bytes;
  script.at_retrace = [&](uint32_t retrace) {
    const pc::DisplayView view = pc::Display();
    if (view.mode != pc::VideoMode::kGraphics12h) return;
    if (retrace == 700) renderer.Place(2, 3);
    bytes.clear();
    renderer.Render(view, bytes);
    frame(retrace, bytes);
  };
  ASSERT_EQ(RunHeadless(script).exit_code, 0);
}

// FNV-1a, 64 bits.
uint64_t Hash(uint64_t hash, const std::string& bytes) {
  for (const char c : bytes) hash = (hash ^ uint8_t(c)) * 0x100000001B3u;
  return hash;
}

// Every frame of every shape in each colour mode, as a line a run: the digest of each frame's
// bytes followed by its length, and the bytes in all.
TEST(TerminalRendererGolden, EveryFrameOfEachRunSendsTheRecordedBytes) {
  const RendererSetup setups[] = {{ColourMode::kPalette, true},
                                  {ColourMode::kPalette, false},
                                  {ColourMode::kTrueColour, true},
                                  {ColourMode::kCube256, true}};
  std::string lines =
      "# Every frame of mode 12h in recorded runs of the terminal renderer: FNV-1a (64 bits)\n"
      "# over each frame's bytes followed by its length in decimal, and the bytes in all.\n"
      "# Written by scripts/make-goldens.sh from "
      "tests/unit/host/terminal/terminal_renderer_run_test.cpp.\n";
  for (const RendererSetup& setup : setups) {
    for (const char* kind : {"1", "2", "3", "4"}) {
      uint64_t hash = 0xCBF29CE484222325u;
      size_t bytes = 0;
      RecordRun(setup, kind, [&](uint32_t, const std::string& frame) {
        hash = Hash(hash, frame + std::to_string(frame.size()));
        bytes += frame.size();
      });
      char digest[17];
      std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
      lines += Describe(setup) + ", shape " + kind + ": " + digest + ", " + std::to_string(bytes) +
               " bytes\n";
    }
  }
  ExpectGolden("terminal/whole-runs.txt", lines);
}

// Frames of one run kept byte for byte, each with why it was chosen.
struct KeptFrames {
  const char* file;  // in tests/golden/terminal, without ".txt"
  RendererSetup setup;
  const char* kind;
  std::vector<std::pair<uint32_t, const char*>> frames;  // retrace, what the frame shows
};

void PrintTo(const KeptFrames& kept, std::ostream* os) {
  *os << kept.file;
}

class TerminalRendererGoldenFrames : public ::testing::TestWithParam<KeptFrames> {};

TEST_P(TerminalRendererGoldenFrames, SendTheKeptBytes) {
  const KeptFrames& kept = GetParam();
  std::string text = "# The terminal renderer in " + Describe(kept.setup) + ", shape " + kept.kind +
                     ": chosen frames of the run in\n"
                     "# tests/unit/host/terminal/terminal_renderer_run_test.cpp, written by "
                     "scripts/make-goldens.sh. "
                     "\\e is ESC, \\\\ a\n"
                     "# backslash, \\xNN another byte or a space that ends a line; every escape "
                     "sequence but a\n# cursor move right begins a line.\n";
  size_t next = 0;
  RecordRun(kept.setup, kept.kind, [&](uint32_t retrace, const std::string& bytes) {
    if (next == kept.frames.size() || kept.frames[next].first != retrace) return;
    text += "# retrace " + std::to_string(retrace) + " (" + std::to_string(bytes.size()) +
            " bytes): " + kept.frames[next].second + "\n" + VisibleBytes(bytes) + "\n";
    ++next;
  });
  EXPECT_EQ(next, kept.frames.size()) << "a retrace to keep is not in the run";
  ExpectGolden(std::string("terminal/") + kept.file + ".txt", text);
}

constexpr const char* kFirst = "the picture's first frame: the screen cleared, every cell drawn";
constexpr const char* kAnimation = "the animation's first frame: its dots all in one cell";
constexpr const char* kCycle =
    "the next frame: the dots spread, the colour cycle changes entries 1 to 3";
constexpr const char* kCredits = "the credits line, in the grid moved to row 3, column 4";

INSTANTIATE_TEST_SUITE_P(
    ChosenFrames, TerminalRendererGoldenFrames,
    ::testing::Values(
        KeptFrames{"palette-synchronized",
                   {ColourMode::kPalette, true},
                   "1",
                   {{1, kFirst},
                    {3, "a step of the fade out: one palette entry, the repaint"},
                    {307, kAnimation},
                    {308, kCycle},
                    {309, kCycle},
                    {1401, kCredits}}},
        KeptFrames{"palette-default-background",
                   {ColourMode::kPalette, false, false, true},
                   "2",
                   {{1, kFirst},
                    {3, "a step of the fade out"},
                    {301, "a step of the fade in"},
                    {307, kAnimation}}},
        KeptFrames{"truecolour-synchronized",
                   {ColourMode::kTrueColour, true},
                   "2",
                   {{1, kFirst},
                    {3, "a step of the fade out: the cells in that colour drawn again"},
                    {307, kAnimation},
                    {308, kCycle},
                    {1401, kCredits}}},
        KeptFrames{"cube256-synchronized",
                   {ColourMode::kCube256, true},
                   "3",
                   {{1, kFirst},
                    {5, "a step of the fade out that changes the nearest colour"},
                    {307, kAnimation},
                    {308, kCycle},
                    {700, "the grid moved to row 3, column 4: cleared and drawn again"},
                    {1401, kCredits}}},
        KeptFrames{"ascii-palette-synchronized",
                   {ColourMode::kPalette, true, true},
                   "4",
                   {{1, kFirst}, {307, kAnimation}, {308, kCycle}, {1401, kCredits}}}),
    [](const ::testing::TestParamInfo<KeptFrames>& info) {
      std::string name = info.param.file;
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

}  // namespace
