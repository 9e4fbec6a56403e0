// The strip below the picture (the dots) as an image in real terminal emulators that draw
// images: sixel in xterm as a VT340 and in mlterm, the kitty graphics protocol in Konsole and
// kitty. A screenshot of the terminal, taken while the intro is stopped, is compared pixel for
// pixel with the capture tool's screen of the same retrace scaled to the terminal's cells; at
// the end no image is left on the terminal. Where no image can be drawn (xterm as it starts,
// tmux) the strip stays braille.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/frame_rgb.h"
#include "host/headless/png_writer.h"
#include "tests/support/emulator.h"
#include "tests/support/picture.h"
#include "tests/support/process.h"

namespace {

const std::string kCapture = ADINTRO_CAPTURE_BINARY;

// The file the terminal host writes its frames to, in the run's directory (the intro's).
const char* const kFrameLog = "frames";

// The terminal host's record of what it drew (ADINTRO_TEST_FRAME_LOG): the way it draws the
// strip with the cell size it takes, and the retrace of the last frame all of whose bytes the
// terminal got.
struct FrameLog {
  std::string mode;  // "braille", "sixel" or "kitty"; empty: no line yet
  int cell_width = 0, cell_height = 0;
  uint32_t last_frame = 0;  // 0: none yet
};

FrameLog ReadFrameLog(const EmulatorRun& run) {
  FrameLog log;
  std::stringstream lines(run.File(kFrameLog));
  for (std::string line; std::getline(lines, line);) {
    char mode[16];
    if (std::sscanf(line.c_str(), "graphics %15s %dx%d", mode, &log.cell_width, &log.cell_height) ==
        3) {
      log.mode = mode;
    } else if (!line.empty() && std::isdigit(uint8_t(line[0]))) {
      log.last_frame = uint32_t(std::stoul(line));
    }
  }
  return log;
}

// Which pixels of a picture are lit.
struct LitMask {
  int width = 0, height = 0;
  std::vector<uint8_t> lit;

  bool At(int x, int y) const { return lit[size_t(y) * size_t(width) + size_t(x)] != 0; }
  int Count() const { return int(std::count(lit.begin(), lit.end(), 1)); }
  bool Save(const std::string& path) const {
    RgbImage image{width, height, {}};
    for (const uint8_t l : lit) image.rgb.insert(image.rgb.end(), 3, l ? 0xFF : 0x00);
    std::string error;
    return WritePng(path, image, error);
  }
};

// The screen pixels [first, end) that terminal pixel `t` of `target` stands for along an axis of
// `source` screen pixels. Growing, it is one, so that each screen pixel becomes a block of
// floor or ceil of target / source terminal pixels, the longer blocks spread evenly; shrinking,
// the screen pixels are shared out among the terminal pixels, none left out.
std::pair<int, int> Covered(int t, int source, int target) {
  const int first = t * source / target;
  return {first, std::max(first + 1, (t + 1) * source / target)};
}

constexpr int kStripTop = 336, kStripHeight = 144, kScreenWidth = 640;

// The capture's strip (screen rows 336 to 479) as the terminal should show it in cells of
// `cell_width` x `cell_height` pixels: 80 x 9 cells, nearest neighbour; a terminal pixel that
// covers several screen pixels is lit when any of them is (the strip has only colours 0 and 15,
// so that is the highest index among them).
LitMask ExpectedStrip(const RgbImage& screen, int cell_width, int cell_height) {
  LitMask mask{80 * cell_width, 9 * cell_height, {}};
  mask.lit.resize(size_t(mask.width) * size_t(mask.height));
  auto lit = [&](int x, int y) {
    const uint8_t* p = &screen.rgb[(size_t(kStripTop + y) * kScreenWidth + size_t(x)) * 3];
    return p[0] != 0 || p[1] != 0 || p[2] != 0;
  };
  for (int ty = 0; ty < mask.height; ++ty) {
    const auto [y0, y1] = Covered(ty, kStripHeight, mask.height);
    for (int tx = 0; tx < mask.width; ++tx) {
      const auto [x0, x1] = Covered(tx, kScreenWidth, mask.width);
      bool any = false;
      for (int y = y0; y < y1 && !any; ++y) {
        for (int x = x0; x < x1 && !any; ++x) any = lit(x, y);
      }
      mask.lit[size_t(ty) * size_t(mask.width) + size_t(tx)] = any;
    }
  }
  return mask;
}

// A terminal pixel shows a lit screen pixel when it is bright: the intro's dots are white on
// black, and the terminal draws an image's pixels as they are.
LitMask LitPixelsOf(const Shot& shot) {
  LitMask mask{shot.width, shot.height, {}};
  for (const uint32_t p : shot.pixels) {
    mask.lit.push_back(std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) >= 0x80);
  }
  return mask;
}

// Where `expected` lies in the shot, and how the shot differs from it there.
struct Placement {
  int x = 0, y = 0;
  int missing = -1;  // lit pixels of `expected` that the shot shows dark; -1: no placement
  int extra = 0;     // pixels the shot shows lit where `expected` has none
};

// The placement of `expected` within `reach` pixels of (x, y) in `shown` that differs least.
Placement Align(const LitMask& shown, const LitMask& expected, int x, int y, int reach) {
  // The lit pixels of `shown` above and left of each point, for the lit ones in a rectangle.
  std::vector<int> sums(size_t(shown.width + 1) * size_t(shown.height + 1), 0);
  auto sum = [&](int sx, int sy) -> int& {
    return sums[size_t(sy) * size_t(shown.width + 1) + size_t(sx)];
  };
  for (int sy = 0; sy < shown.height; ++sy) {
    for (int sx = 0; sx < shown.width; ++sx) {
      sum(sx + 1, sy + 1) = shown.At(sx, sy) + sum(sx, sy + 1) + sum(sx + 1, sy) - sum(sx, sy);
    }
  }
  std::vector<std::pair<int, int>> lit;
  for (int ey = 0; ey < expected.height; ++ey) {
    for (int ex = 0; ex < expected.width; ++ex) {
      if (expected.At(ex, ey)) lit.push_back({ex, ey});
    }
  }
  Placement best;
  for (int oy = std::max(0, y - reach); oy <= y + reach; ++oy) {
    for (int ox = std::max(0, x - reach); ox <= x + reach; ++ox) {
      if (ox + expected.width > shown.width || oy + expected.height > shown.height) continue;
      int found = 0;
      for (const auto& [ex, ey] : lit) found += shown.At(ox + ex, oy + ey);
      const int shown_lit = sum(ox + expected.width, oy + expected.height) -
                            sum(ox, oy + expected.height) - sum(ox + expected.width, oy) +
                            sum(ox, oy);
      const Placement here{ox, oy, int(lit.size()) - found, shown_lit - found};
      if (best.missing < 0 || here.missing + here.extra < best.missing + best.extra) best = here;
    }
  }
  return best;
}

// The capture tool's screens at retraces `first` to `last` with the key the terminal run had,
// in before the intro's first key test; empty images for those not made.
std::vector<RgbImage> CaptureScreens(const EmulatorRun& run, uint32_t first, uint32_t last) {
  std::vector<std::string> argv = {kCapture, "--key", "1:x"};
  for (uint32_t n = first; n <= last; ++n) {
    argv.insert(argv.end(), {"--png", std::to_string(n) + ":" +
                                          run.Path("capture_" + std::to_string(n) + ".png")});
  }
  argv.insert(argv.end(), {"--max-retraces", std::to_string(last + 1), "--", "4"});
  RunProcess(argv);
  std::vector<RgbImage> screens;
  for (uint32_t n = first; n <= last; ++n) {
    screens.push_back(ReadPng(run.Path("capture_" + std::to_string(n) + ".png")));
  }
  return screens;
}

// Whether the shot shows `expected` at `at`: it may differ in 1% of the dots' pixels, rounded
// down (why: where the test compares).
bool Matches(const Placement& at, const LitMask& expected) {
  return at.missing >= 0 && at.missing + at.extra <= expected.Count() / 100;
}

// For a failure's message: whether the shot is an earlier retrace's screen, as it is when the
// intro fell behind the retraces (stopped for more than a frame's time, as by a busy machine),
// which shifts the animation against the retrace numbers.
std::string EarlierScreen(const EmulatorRun& run, const FrameLog& log, const LitMask& shown, int x,
                          int y) {
  const uint32_t first = log.last_frame > 8 ? log.last_frame - 8 : 1;
  const std::vector<RgbImage> screens = CaptureScreens(run, first, log.last_frame - 1);
  for (size_t i = screens.size(); i-- > 0;) {
    if (screens[i].width != kScreenWidth) continue;
    const LitMask expected = ExpectedStrip(screens[i], log.cell_width, log.cell_height);
    if (Matches(Align(shown, expected, x, y, 24), expected)) {
      return "; the shot is retrace " + std::to_string(first + i) + "'s screen: the intro fell " +
             std::to_string(log.last_frame - first - i) + " frames behind the retraces";
    }
  }
  return "; the shot is none of the 8 retraces before either";
}

struct ImageCase {
  const Emulator* emulator;
  const char* mode;  // the way the terminal host should choose
};

void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << c.emulator->name;
}

class TerminalImage : public ::testing::TestWithParam<ImageCase> {
 protected:
  void SetUp() override {
    if (std::string error; !CanRun(*GetParam().emulator, error)) GTEST_SKIP() << error;
  }
};

// The comparison is exact, with no guess at when a key came. A key cuts the fades short, and
// the dots of the nth animation frame are the same whenever it came, but the retrace at which
// the animation begins moves with the key, in steps of a fade step's two retraces, and the
// frame log does not tell which step the key fell in. So the key ('x', which the animation then
// reads and ignores) is typed before the intro starts: the terminal host hands it to the PC at
// its first wait, before the first key test of the fades, as the capture's key at retrace 1 is.
// The fades then end at the same retrace in both runs (the animation's first frame is retrace
// 13) and every retrace after shows the same strip in both. The sixel terminals scroll when an
// image reaches their last row, so the terminal has 32 rows: the grid in rows 1 to 30.
TEST_P(TerminalImage, DrawsTheStripPixelForPixelAndLeavesNoImage) {
  const ImageCase& param = GetParam();
  EmulatorRun run(*param.emulator, "C.UTF-8", 80, 32, Launch::kDirect,
                  {{"ADINTRO_TEST_FRAME_LOG", kFrameLog}});
  const Shot before = run.WaitReady();
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  // The key waits in the terminal's input, its echo a sign that it is there.
  run.Type("x");
  ASSERT_TRUE(WaitFor([&] {
    const Shot now = run.Take();
    return now.width > 0 && now.pixels != before.pixels;
  })) << "the key's echo did not show";
  run.Go();

  // A few hundred frames into the animation, stopped.
  ASSERT_TRUE(WaitFor([&] { return ReadFrameLog(run).last_frame >= 300; })) << run.File(kFrameLog);
  ASSERT_EQ(kill(run.Pid(), SIGSTOP), 0);
  Sleep(1);
  const FrameLog log = ReadFrameLog(run);
  const Shot shot = run.TakeSettled();
  kill(run.Pid(), SIGCONT);

  EXPECT_EQ(log.mode, param.mode);
  EXPECT_EQ(log.cell_width, run.CellWidth()) << "the cell's width as measured in the window";
  EXPECT_EQ(log.cell_height, run.CellHeight()) << "the cell's height as measured in the window";
  ASSERT_GT(log.cell_width, 0);
  ASSERT_GT(log.cell_height, 0);
  const RgbImage screen = CaptureScreens(run, log.last_frame, log.last_frame)[0];
  ASSERT_EQ(screen.width, kScreenWidth) << "no capture of retrace " << log.last_frame;
  const LitMask expected = ExpectedStrip(screen, log.cell_width, log.cell_height);
  ASSERT_GT(expected.Count(), 0) << "no dots in the capture at retrace " << log.last_frame;
  // The strip's first cell, where the window's border and margins put it; the reach takes up
  // an error of the measurement or a margin that isn't the same on all sides.
  const int x = run.PixelX(0), y = run.PixelY((32 - 30) / 2 + 21);
  const LitMask shown = LitPixelsOf(shot);
  const Placement at = Align(shown, expected, x, y, 24);
  std::printf("[ image    ] %s: %s %dx%d, retrace %u, %d lit pixels: %d missing, %d extra\n",
              param.emulator->name, log.mode.c_str(), log.cell_width, log.cell_height,
              log.last_frame, expected.Count(), at.missing, at.extra);
  // A terminal draws an image's pixels as they come: the pixels that differ are 0 in each of
  // the four (measured), unless the image is wrong. Allowed: 1% of the dots' pixels, rounded
  // down (0 with fewer than 100; the 50 dots are some 50 to 80 terminal pixels), for a
  // terminal that would blend an image's edge; no share of the strip's whole area, of which
  // 1% would pass a strip with no dots at all. A dot a screen pixel off, or the strip at a
  // wrong scale or place, differs in far more.
  if (!Matches(at, expected)) {
    ADD_FAILURE() << at.missing << " lit pixels missing, " << at.extra << " extra at " << at.x
                  << ", " << at.y << " of the shot: " << run.Keep(shot, "strip_shot") << " "
                  << (expected.Save(run.Path("strip_expected.png")) ? run.Path("strip_expected.png")
                                                                    : "")
                  << EarlierScreen(run, log, shown, x, y);
  }

  // The credits and a key end the intro; the terminal's main screen shows no image after it.
  run.Type("M");
  Sleep(1);
  run.Type("x");
  ASSERT_TRUE(WaitFor([&] { return run.Has("done"); }));
  EXPECT_EQ(run.ExitCode(), 0);
  const Shot after = run.TakeSettled();
  EXPECT_EQ(run.Changed(before, after, run.GridRows(21, 30)), 0)
      << run.Keep(before, "before") << " " << run.Keep(after, "after");
}

INSTANTIATE_TEST_SUITE_P(Debian, TerminalImage,
                         ::testing::Values(ImageCase{&kXtermVt340, "sixel"},
                                           ImageCase{&kMlterm, "sixel"},
                                           ImageCase{&kKonsole, "kitty"},
                                           ImageCase{&kKitty, "kitty"}),
                         [](const auto& info) { return std::string(info.param.emulator->name); });

// A terminal that draws the whole window anew for each change of its palette (xterm) shows the
// strip blank until it has composed the image again, for a good part of each frame: screenshots
// taken one after another while the dots turn show no dots in many of them. Each shot of a
// burst must show some dots, and no more lit pixels than a few dots make (a strip cleared to a
// light background, or half drawn, lights far more).
class TerminalImageBurst : public TerminalImage {};

TEST_P(TerminalImageBurst, EveryShotOfABurstShowsTheDots) {
  const ImageCase& param = GetParam();
  EmulatorRun run(*param.emulator, "C.UTF-8", 80, 32, Launch::kDirect,
                  {{"ADINTRO_TEST_FRAME_LOG", kFrameLog}});
  ASSERT_GT(run.WaitReady().width, 0) << "the terminal did not start";
  run.Type("x");  // the fades cut short: the dots turn from retrace 13 on
  run.Go();
  ASSERT_TRUE(WaitFor([&] { return ReadFrameLog(run).last_frame >= 120; })) << run.File(kFrameLog);
  ASSERT_EQ(ReadFrameLog(run).mode, param.mode);

  constexpr int kShots = 48;
  const Cells strip = run.GridRows(21, 30);
  std::vector<int> lit;
  std::vector<Shot> failed;
  for (int i = 0; i < kShots; ++i) {
    const Shot shot = run.Take();
    ASSERT_GT(shot.width, 0);
    const int n = run.LitPixels(shot, strip, run.CommonColour(shot, strip));
    lit.push_back(n);
    // 50 dots light at most some hundred pixels; 2% of the strip is far more.
    const int area = 80 * run.CellWidth() * 9 * run.CellHeight();
    if (n == 0 || n > area / 50) failed.push_back(shot);
  }
  std::string counts;
  for (const int n : lit) counts += " " + std::to_string(n);
  std::printf("[ burst    ] %s: lit pixels of the strip in %d shots:%s\n", param.emulator->name,
              kShots, counts.c_str());
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << kShots
                              << " shots without the dots, one: "
                              << (failed.empty() ? "" : run.Keep(failed[0], "burst_failed"));
  run.Type("Escape");
  EXPECT_TRUE(WaitFor([&] { return run.Has("done"); }));
}

INSTANTIATE_TEST_SUITE_P(Debian, TerminalImageBurst,
                         ::testing::Values(ImageCase{&kXtermVt340, "sixel"},
                                           ImageCase{&kMlterm, "sixel"}),
                         [](const auto& info) { return std::string(info.param.emulator->name); });

struct BrailleCase {
  const char* name;
  const Emulator* emulator;
  Launch launch;
};

void PrintTo(const BrailleCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalBraille : public ::testing::TestWithParam<BrailleCase> {
 protected:
  void SetUp() override {
    if (std::string error; !CanRun(*GetParam().emulator, error)) GTEST_SKIP() << error;
    if (GetParam().launch == Launch::kInTmux && !Have("tmux")) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

// xterm as it starts tells of no sixel, and tmux passes no image on: the strip stays braille.
TEST_P(TerminalBraille, KeepsTheStripInBraille) {
  const BrailleCase& param = GetParam();
  EmulatorRun run(*param.emulator, "C.UTF-8", 80, 32, param.launch,
                  {{"ADINTRO_TEST_FRAME_LOG", kFrameLog}});
  ASSERT_GT(run.WaitReady().width, 0) << "the terminal did not start";
  run.Go();
  ASSERT_TRUE(WaitFor([&] { return ReadFrameLog(run).last_frame > 0; })) << run.File(kFrameLog);
  EXPECT_EQ(ReadFrameLog(run).mode, "braille") << run.File(kFrameLog);
  run.Type("M");
  Sleep(1);
  run.Type("x");
  ASSERT_TRUE(WaitFor([&] { return run.Has("done"); }));
  EXPECT_EQ(run.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Debian, TerminalBraille,
                         ::testing::Values(BrailleCase{"xterm", &kXterm, Launch::kDirect},
                                           BrailleCase{"tmux_in_xterm_vt340", &kXtermVt340,
                                                       Launch::kInTmux}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
