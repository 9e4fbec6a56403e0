// ADINTRO.COM in DOSBox, frame for frame against the capture tool's screens of the same
// retraces: DOSBox's own video capture of a run, from the first animation frame on.
//
// The two are aligned on the first frame whose dots leave the origin (320, 407): frame 2 of
// the animation, the first drawn from a shape (frame 1 draws the 50 dots of the zeroed points,
// all at the origin). From there DOSBox's frame k + j is compared with the capture's retrace
// r + j. Every animation frame moves the dots, so a frame that the capture dropped or doubled,
// or one that the program took two retraces for, shows as a strip equal to a neighbouring
// retrace's and fails.
//
// The picture's colours are random (seeded by DOSBox's clock), and DOSBox draws its characters
// in a font of its own: every cell of the picture that has strokes in the capture has them in
// DOSBox, all in one colour, the colour of one of registers 1 to 3 in the capture at that
// retrace, and of the same register in every frame; the other cells stay black. The dot strip
// is equal pixel for pixel, except for kind 3, whose depths are random too: there every lit
// pixel has to be a place that one of the ring's dots reaches at some depth it can be given in
// that frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "object/dot.h"
#include "object/morph.h"
#include "object/shape.h"
#include "pc/machine.h"
#include "tests/support/dosbox_run.h"
#include "tests/support/emulator.h"
#include "tests/support/picture.h"
#include "tests/support/process.h"
#include "tests/support/run.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kStripTop = 336;  // the picture above, the dots below
constexpr int kOriginX = 320, kOriginY = 407;
constexpr int kFramesCompared = 620;  // from the first animation frame on
constexpr uint32_t kFirstAnimationRetrace = 757;
// DOSBox's cycles a millisecond. A frame of the animation needs far fewer: at 500 every frame
// was still computed within its retrace, at 200 every seventh took two. DOSBox's capture
// records every frame its VGA scans out, on the emulated clock, so a frame shown twice is the
// program's falling behind; at six times what it needs it never does, and DOSBox's idle
// polling costs the machine little.
const char* const kCycles = "fixed 3000";

using Rgb = std::array<uint8_t, 3>;

Rgb At(const RgbImage& image, int x, int y) {
  const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

bool Black(const Rgb& c) {
  return c == Rgb{0, 0, 0};
}

std::string Text(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// A strip's lit pixels: where (y * 640 + x) and in which colour.
using Dots = std::vector<std::pair<int, Rgb>>;

Dots LitInStrip(const RgbImage& frame) {
  Dots dots;
  for (int y = kStripTop; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = At(frame, x, y);
      if (!Black(c) && dots.size() < 1000) dots.push_back({y * kWidth + x, c});
    }
  }
  return dots;
}

// The picture's cells (80 x 21 of 8 x 16 pixels) as the capture's first compared screen
// shows them: which colour each has, numbered in order of first appearance, -1 for a cell
// without strokes.
struct PictureCells {
  static constexpr int kColumns = 80, kRows = kStripTop / 16;
  std::array<int, kColumns * kRows> colour;         // per cell
  std::array<int, kColumns * kRows> first_pixel{};  // where the cell's colour is read
  int colours = 0;
};

PictureCells ReadCells(const RgbImage& shot, std::string& fault) {
  PictureCells cells;
  std::vector<Rgb> seen;
  for (int cell = 0; cell < PictureCells::kColumns * PictureCells::kRows; ++cell) {
    const int left = cell % PictureCells::kColumns * 8, top = cell / PictureCells::kColumns * 16;
    cells.colour[cell] = -1;
    for (int y = top; y < top + 16; ++y) {
      for (int x = left; x < left + 8; ++x) {
        const Rgb c = At(shot, x, y);
        if (Black(c)) continue;
        const int n = int(std::find(seen.begin(), seen.end(), c) - seen.begin());
        if (n == int(seen.size())) seen.push_back(c);
        if (cells.colour[cell] == -1) {
          cells.colour[cell] = n;
          cells.first_pixel[cell] = y * kWidth + x;
        } else if (cells.colour[cell] != n && fault.empty()) {
          fault = "the capture's cell " + std::to_string(cell) + " has two colours";
        }
      }
    }
  }
  cells.colours = int(seen.size());
  if (cells.colours > 3 && fault.empty()) {
    fault = "the capture's picture has " + std::to_string(cells.colours) + " colours";
  }
  return cells;
}

// Compares DOSBox's picture with the capture's cells and their `colours` at the same retrace.
// DOSBox's font is not the emulated PC's, so the strokes differ; what has to agree is which
// cells have strokes and their colours. `registers` holds, for each cell, the capture's colour
// numbers (bits) that DOSBox's cell has matched in every frame so far: it has to keep one.
// Returns what differs ("" when nothing does).
std::string ComparePicture(const PictureCells& cells, const std::vector<Rgb>& colours,
                           const RgbImage& dosbox, std::vector<uint8_t>& registers) {
  for (int cell = 0; cell < int(cells.colour.size()); ++cell) {
    const int left = cell % PictureCells::kColumns * 8, top = cell / PictureCells::kColumns * 16;
    const std::string where = "cell " + std::to_string(cell) + " (column " +
                              std::to_string(cell % PictureCells::kColumns) + ", row " +
                              std::to_string(cell / PictureCells::kColumns) + ")";
    Rgb shown{0, 0, 0};  // black when the cell shows no stroke
    for (int y = top; y < top + 16; ++y) {
      for (int x = left; x < left + 8; ++x) {
        const Rgb c = At(dosbox, x, y);
        if (Black(c)) continue;
        if (!Black(shown) && c != shown) {
          return where + " has two colours, " + Text(shown) + " and " + Text(c);
        }
        shown = c;
      }
    }
    if (cells.colour[cell] < 0) {
      if (!Black(shown)) return where + " has strokes where the capture's has none";
      continue;
    }
    uint8_t matching = 0;
    for (size_t n = 0; n < colours.size(); ++n) matching |= uint8_t(colours[n] == shown) << n;
    registers[size_t(cell)] &= matching;
    if (!registers[size_t(cell)]) {
      return where + " is " + Text(shown) +
             (matching ? ": another register's colour than in the frames before"
                       : ": none of the capture's colours of registers 1 to 3");
    }
  }
  return "";
}

bool DotsLeftOrigin(const Dots& dots) {
  for (const auto& [at, colour] : dots) {
    if (at != kOriginY * kWidth + kOriginX) return true;
  }
  return false;
}

// Where the dots of kind 3 may be in each animation frame: the places that dot i reaches at
// every depth that its ring point can be given, r - c / 2 for r below c = S + 30 (8 bits),
// turned by the frame's angles. The states come from a run of the intro on the emulated PC.
class RingPlaces {
 public:
  explicit RingPlaces(uint32_t frames) {
    RunScript script;
    script.command_line = "3";
    script.keys = {{kFirstAnimationRetrace + frames, "Esc"}};
    script.at_retrace = [&](uint32_t retrace) {
      if (retrace < kFirstAnimationRetrace) return;
      State state{AngleA, AngleB, AngleC, uint8_t(ObjectSize + 30), {}};
      std::copy(std::begin(Points), std::end(Points), state.points.begin());
      after_.push_back(state);  // after_[f - 1]: what frame f left for frame f + 1
    };
    RunHeadless(script);
    pc::PowerOn(host_, "");  // for UpdateDot's drawing, which nothing looks at
  }

  // The places of animation frame `frame` (1 is the first), a bit per strip pixel.
  std::vector<bool> Of(uint32_t frame) const {
    std::vector<bool> places(size_t(kHeight - kStripTop) * kWidth);
    if (frame == 1) {  // the points are all zero until the first shape is made
      places[size_t(kOriginY - kStripTop) * kWidth + kOriginX] = true;
      return places;
    }
    const State& s = after_.at(frame - 2);
    AngleA = s.a;
    AngleB = s.b;
    AngleC = s.c;
    for (int i = 0; i < kDotCount; ++i) {
      const int low = i == 0 ? 0 : -(s.c_ring / 2), high = i == 0 ? 0 : s.c_ring - 1 - s.c_ring / 2;
      for (int depth = low; depth <= high; ++depth) {
        Points[i] = {int16_t(depth), s.points[size_t(i)].y, s.points[size_t(i)].z};
        ScreenX[i] = 0;  // outside the window: nothing to erase
        UpdateDot(uint8_t(i));
        if (InDotWindow(ScreenX[i], ScreenY[i])) {
          places[size_t(ScreenY[i] - kStripTop) * kWidth + ScreenX[i]] = true;
        }
      }
    }
    return places;
  }

 private:
  struct State {
    Angle a, b, c;
    uint8_t c_ring;
    std::array<Point3, kDotCount> points;
  };
  std::vector<State> after_;
  HeadlessHost host_;
};

// The first of `dots` that isn't white on one of `places` ("" when there is none).
std::string StrayDot(const Dots& dots, const std::vector<bool>& places) {
  if (dots.size() > size_t(kDotCount)) return std::to_string(dots.size()) + " lit pixels";
  for (const auto& [at, colour] : dots) {
    if (colour != Rgb{255, 255, 255} || !places[size_t(at - kStripTop * kWidth)]) {
      return "a dot at " + std::to_string(at % kWidth) + ", " + std::to_string(at / kWidth) +
             " in " + Text(colour) + " where no dot of the ring can be";
    }
  }
  return "";
}

// The capture tool's screens of one run from the first animation frame on, as the comparison
// needs them: the picture's cells, and at each retrace the colours that registers 1 to 3 give
// the cells and the strip's lit pixels.
struct CaptureRun {
  PictureCells cells;
  std::vector<std::vector<Rgb>> colours;  // [retrace - 757]: by the cells' colour numbers
  std::vector<Dots> strips;
};

// The run of `kind` in the capture tool up to retrace `last`, its screens saved in `dir`.
void Capture(int kind, uint32_t last, const std::string& dir, CaptureRun& run) {
  std::vector<std::string> argv = {ADINTRO_CAPTURE_BINARY, "--time", "12:00:00.00", "--key",
                                   std::to_string(last + 1) + ":Esc"};
  auto path = [&](uint32_t retrace) { return dir + "/" + std::to_string(retrace) + ".png"; };
  for (uint32_t r = kFirstAnimationRetrace; r <= last; ++r) {
    argv.insert(argv.end(), {"--png", std::to_string(r) + ":" + path(r)});
  }
  argv.insert(argv.end(), {"--", std::to_string(kind)});
  const ProcessResult capture = RunProcess(argv);
  ASSERT_EQ(capture.exit_code, 0) << capture.standard_error;
  for (uint32_t r = kFirstAnimationRetrace; r <= last; ++r) {
    const RgbImage screen = ReadPng(path(r));
    ASSERT_EQ(screen.width, kWidth) << path(r);
    ASSERT_EQ(screen.height, kHeight) << path(r);
    if (r == kFirstAnimationRetrace) {
      std::string fault;
      run.cells = ReadCells(screen, fault);
      ASSERT_EQ(fault, "");
      ASSERT_EQ(run.cells.colours, 3);
    }
    std::vector<Rgb> colours(size_t(run.cells.colours));
    for (int cell = 0; cell < int(run.cells.colour.size()); ++cell) {
      if (run.cells.colour[cell] < 0) continue;
      const int at = run.cells.first_pixel[cell];
      colours[size_t(run.cells.colour[cell])] = At(screen, at % kWidth, at / kWidth);
    }
    run.colours.push_back(colours);
    run.strips.push_back(LitInStrip(screen));
  }
  // Animation frame 1 has every dot at the origin, frame 2 the first shape.
  ASSERT_EQ(run.strips.at(0), (Dots{{kOriginY * kWidth + kOriginX, {255, 255, 255}}}));
  ASSERT_TRUE(DotsLeftOrigin(run.strips.at(1)));
}

struct Comparison {
  int first = -1;  // the video's frame of animation frame 1
  int compared = 0, differing = 0;
  std::vector<std::string> faults;  // the first few, for the failure's message
};

// Compares the frames of a video from the first animation frame on with the capture tool's
// screens `capture`: the dots as `ring` allows them, or pixel for pixel without it. `next`
// gives the video's frames in turn, false at its end.
void Compare(const std::function<bool(RgbImage&)>& next, const CaptureRun& capture,
             const RingPlaces* ring, Comparison& result) {
  std::vector<uint8_t> registers(capture.cells.colour.size(), 0x7);
  // The video's frame `index`, animation frame `frame`, against the capture.
  auto compare = [&](const RgbImage& shown, int index, uint32_t frame) {
    const uint32_t retrace = kFirstAnimationRetrace + frame - 1;
    const Dots dots = LitInStrip(shown);
    std::string what;
    if (ring) {
      what = StrayDot(dots, ring->Of(frame));
    } else if (dots != capture.strips[frame - 1]) {
      what = "the dot strip differs";
      if (frame > 1 && dots == capture.strips[frame - 2]) {
        what += ": it is retrace " + std::to_string(retrace - 1) + "'s (a doubled frame)";
      } else if (frame < capture.strips.size() && dots == capture.strips[frame]) {
        what += ": it is retrace " + std::to_string(retrace + 1) + "'s (a dropped frame)";
      }
    }
    const std::string picture =
        ComparePicture(capture.cells, capture.colours[frame - 1], shown, registers);
    if (!picture.empty()) what += (what.empty() ? "" : "; ") + picture;
    ++result.compared;
    if (!what.empty() && ++result.differing <= 5) {
      result.faults.push_back("frame " + std::to_string(index) + " (animation frame " +
                              std::to_string(frame) + ") against the capture's retrace " +
                              std::to_string(retrace) + ": " + what);
    }
  };

  const int wanted = int(capture.strips.size());
  RgbImage before, frame;
  // More frames than a run can have made (90 s at 59.94 a second) are not read.
  for (int index = 0; index < 90 * 60 && result.compared < wanted && next(frame); ++index) {
    if (result.first < 0) {
      if (!DotsLeftOrigin(LitInStrip(frame))) {
        std::swap(before, frame);
        continue;
      }
      result.first = index - 1;
      ASSERT_GE(result.first, 0) << "the video begins after the first animation frame";
      compare(before, result.first, 1);
    }
    compare(frame, index, uint32_t(index - result.first) + 1);
  }
}

std::string Faults(const Comparison& result) {
  std::string text;
  for (const std::string& fault : result.faults) text += "\n  " + fault;
  return text;
}

// The comparison itself, on the capture tool's own lossless video of the same run: every frame
// matches; a frame left out is found, and for kind 3 the rows of kind 1 off the ring.
class CaptureVideoFrames : public ::testing::TestWithParam<int> {};

TEST_P(CaptureVideoFrames, MatchTheCaptureToolsOwnVideoAndFindAFault) {
  if (!Have("ffmpeg") || !Have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const int kind = GetParam();
  const std::string dir = ::testing::TempDir() + "/adintro_capture_frames_" + std::to_string(kind);
  ShellOutput("rm -rf " + Quoted(dir) + " && mkdir -p " + Quoted(dir));
  const uint32_t last = kFirstAnimationRetrace + kFramesCompared - 1;
  CaptureRun capture;
  ASSERT_NO_FATAL_FAILURE(Capture(kind, last, dir, capture));
  std::optional<RingPlaces> ring;
  if (kind == 3) ring.emplace(kFramesCompared);
  const ProcessResult video =
      RunProcess({ADINTRO_CAPTURE_BINARY, "--time", "12:00:00.00", "--video", dir + "/run.mkv",
                  "--from", "700", "--to", std::to_string(last + 5), "--key",
                  std::to_string(last + 6) + ":Esc", "--", std::to_string(kind)});
  ASSERT_EQ(video.exit_code, 0) << video.standard_error;
  VideoFrames frames(dir + "/run.mkv");
  ASSERT_EQ(frames.Width(), kWidth);
  ASSERT_EQ(frames.Height(), kHeight);
  Comparison result;
  Compare([&](RgbImage& frame) { return frames.Next(frame); }, capture, ring ? &*ring : nullptr,
          result);
  EXPECT_EQ(result.first, int(kFirstAnimationRetrace) - 700);
  EXPECT_EQ(result.compared, kFramesCompared);
  EXPECT_EQ(result.differing, 0) << Faults(result);
  if (ring) {
    // Kind 1's rows against the ring's places: from frame 2 on, no frame of them fits.
    const ProcessResult rows =
        RunProcess({ADINTRO_CAPTURE_BINARY, "--time", "12:00:00.00", "--video", dir + "/rows.mkv",
                    "--from", "700", "--to", std::to_string(last + 5), "--key",
                    std::to_string(last + 6) + ":Esc", "--", "1"});
    ASSERT_EQ(rows.exit_code, 0) << rows.standard_error;
    VideoFrames rows_frames(dir + "/rows.mkv");
    Comparison with_rows;
    Compare([&](RgbImage& frame) { return rows_frames.Next(frame); }, capture, &*ring, with_rows);
    EXPECT_EQ(with_rows.compared, kFramesCompared);
    EXPECT_EQ(with_rows.differing, kFramesCompared - 1);
    ASSERT_FALSE(with_rows.faults.empty());
    EXPECT_NE(with_rows.faults[0].find("(animation frame 2) against the capture's retrace 758: a "
                                       "dot at "),
              std::string::npos)
        << with_rows.faults[0];
    return;  // the ring's places may allow a frame's dots in the next frame too
  }

  // Animation frame 301 left out: it and every later frame differ.
  VideoFrames again(dir + "/run.mkv");
  int index = 0;
  auto skipping = [&](RgbImage& frame) {
    if (index++ == int(kFirstAnimationRetrace) - 700 + 300 && !again.Next(frame)) return false;
    return again.Next(frame);
  };
  Comparison with_drop;
  Compare(skipping, capture, nullptr, with_drop);
  EXPECT_EQ(with_drop.compared, kFramesCompared);
  EXPECT_EQ(with_drop.differing, kFramesCompared - 300);
  ASSERT_FALSE(with_drop.faults.empty());
  EXPECT_NE(with_drop.faults[0].find("animation frame 301) against the capture's retrace 1057: "
                                     "the dot strip differs: it is retrace 1058's (a dropped "
                                     "frame)"),
            std::string::npos)
      << with_drop.faults[0];
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptureVideoFrames, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Kind" + std::to_string(info.param);
                         });

class DosboxFrames : public ::testing::TestWithParam<int> {};

TEST_P(DosboxFrames, EveryFrameFromTheFirstAnimationFrameOnMatchesTheCapture) {
  if (std::string(ADINTRO_COM).empty()) GTEST_SKIP() << "ADINTRO.COM is not built";
  for (const char* needed : {"Xvfb", "xmodmap", "ffmpeg", "ffprobe"}) {
    if (!Have(needed)) GTEST_SKIP() << needed << " is not installed";
  }
  if (std::string error; !DosboxRun::Available(error)) GTEST_SKIP() << error;
  const int kind = GetParam();

  // A display of the test's own, so that the runs of the four kinds go on side by side, each
  // window with the keyboard to itself. Its keyboard map makes Ctrl+Alt+F5 a switch to console
  // 5, which DOSBox never sees; as plain F5 it reaches DOSBox, whose capture key it is.
  const VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  ShellOutput("DISPLAY=" + display.Name() + " xmodmap -e 'keycode 71 = F5'");
  DosboxOptions options;
  options.display = display.Name();
  options.folder = ::testing::TempDir() + "/adintro_dosbox_frames_" + std::to_string(kind);
  options.program = ADINTRO_COM;
  options.command_tail = std::to_string(kind);
  options.cycles = kCycles;
  const std::string captures = options.folder + "_captures";
  ShellOutput("rm -rf " + Quoted(captures) + " && mkdir -p " + Quoted(captures));
  options.extra_config = "[dosbox]\ncaptures=" + captures + "\n";
  DosboxRun run(options);
  ASSERT_TRUE(run.Started()) << "cannot start dosbox";
  ASSERT_NE(run.WaitForProgram(), 0u) << "no DOSBox window running ADINTRO";
  ASSERT_TRUE(run.WaitForWindowSize(kWidth, kHeight)) << "never in mode 12h";
  // DOSBox names its captures adintro_000.avi, adintro_001.avi, ...: the first is the run's.
  auto video = [&] {
    const std::vector<std::string> names = FileNamesIn(captures);
    return names.empty() ? "" : captures + "/" + names[0];
  };

  // The capture starts during the fades and stops once enough frames of the animation are in
  // it. DOSBox may not take keys yet while it starts: the capture's file shows that it began.
  for (int tries = 0; tries < 5 && video().empty(); ++tries) {
    run.Key("ctrl+alt+F5");
    WaitFor([&] { return !video().empty(); }, 3);
  }
  ASSERT_FALSE(video().empty()) << "DOSBox's capture never began";
  ASSERT_TRUE(WaitFor([&] { return DotsLeftOrigin(ParseXwd(run.Screenshot())); }, 60))
      << "the animation never showed in DOSBox's window";
  Sleep((kFramesCompared + 60) / 59.94);
  run.Key("ctrl+alt+F5");
  run.Key("Escape");
  EXPECT_EQ(run.WaitForExitCode(), std::optional<int>(0));
  ASSERT_TRUE(run.Finish()) << "DOSBox did not end";

  CaptureRun capture;
  ASSERT_NO_FATAL_FAILURE(
      Capture(kind, kFirstAnimationRetrace + kFramesCompared - 1, run.Folder(), capture));
  std::optional<RingPlaces> ring;
  if (kind == 3) ring.emplace(kFramesCompared);
  VideoFrames frames(video());
  ASSERT_EQ(frames.Width(), kWidth);
  ASSERT_EQ(frames.Height(), kHeight);
  Comparison result;
  Compare([&](RgbImage& frame) { return frames.Next(frame); }, capture, ring ? &*ring : nullptr,
          result);
  EXPECT_GE(result.first, 0) << "no frame of DOSBox's capture has the dots away from the origin";
  EXPECT_EQ(result.compared, kFramesCompared) << "DOSBox's capture ends too early";
  EXPECT_EQ(result.differing, 0) << "of " << result.compared << " frames" << Faults(result);
  std::printf("DOSBox's frames %d to %d against the capture's retraces %u to %u: %d differ\n",
              result.first, result.first + result.compared - 1, kFirstAnimationRetrace,
              kFirstAnimationRetrace + result.compared - 1, result.differing);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DosboxFrames, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Kind" + std::to_string(info.param);
                         });

}  // namespace
