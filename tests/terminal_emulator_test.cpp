// The real program in real terminal emulators (xterm, rxvt-unicode) on a virtual X display of
// the test's own, as a user would see it: screenshots taken with xwd, keys typed as X key
// events (XTEST, through xdotool). The terminal runs a script that shows a row of the 16
// palette colours on the terminal's background before and after the intro, so that the
// screenshots tell whether the terminal's palette and background were put back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/common/frame_rgb.h"
#include "host/headless/png_writer.h"
#include "process_support.h"
#include "tests/support/child.h"

namespace {

const std::string kBinary = ADINTRO_BINARY;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

bool Have(const std::string& program) {
  return system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Waits, up to a generous limit, until `condition` holds; false if it never did.
bool WaitFor(const std::function<bool()>& condition, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
}

// An X server of the test's own on a free display number.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    server_.Start(
        [&] {
          close(fds[0]);
          execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        },
        Detached());
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (server_.Pid() > 0) {
      kill(server_.Pid(), SIGTERM);
      server_.Wait();
    }
  }
  const std::string& Name() const { return name_; }

 private:
  Child server_;
  std::string name_;
};

// A screenshot: the pixels of one window, from xwd's dump (ZPixmap, 24 or 32 bits a pixel).
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB

  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool Save(const std::string& path) const {
    RgbImage image;
    image.width = width;
    image.height = height;
    for (const uint32_t p : pixels) {
      image.rgb.push_back(uint8_t(p >> 16));
      image.rgb.push_back(uint8_t(p >> 8));
      image.rgb.push_back(uint8_t(p));
    }
    std::string error;
    return WritePng(path, image, error);
  }
};

uint32_t BigEndian32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

Shot ParseXwd(const std::string& d) {
  Shot shot;
  if (d.size() < 100) return shot;
  auto header = [&](int i) { return BigEndian32(d, size_t(i) * 4); };
  const uint32_t header_size = header(0), width = header(4), height = header(5);
  const uint32_t byte_order = header(7), bits_per_pixel = header(11), bytes_per_line = header(12);
  const uint32_t red_mask = header(14), green_mask = header(15), blue_mask = header(16);
  const uint32_t colours = header(19);
  const size_t start = header_size + size_t(colours) * 12;
  if ((bits_per_pixel != 32 && bits_per_pixel != 24) ||
      d.size() < start + size_t(bytes_per_line) * height) {
    return shot;
  }
  auto channel = [](uint32_t value, uint32_t mask) {
    if (mask == 0) return 0u;
    return ((value & mask) >> std::countr_zero(mask)) & 0xFF;
  };
  shot.width = int(width);
  shot.height = int(height);
  const size_t step = bits_per_pixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = start + size_t(y) * bytes_per_line + size_t(x) * step;
      uint32_t v = 0;
      for (size_t k = 0; k < step; ++k) {
        const uint32_t byte = uint8_t(d[at + k]);
        v |= byte_order == 0 ? byte << (8 * k) : byte << (8 * (step - 1 - k));
      }
      shot.pixels.push_back(channel(v, red_mask) << 16 | channel(v, green_mask) << 8 |
                            channel(v, blue_mask));
    }
  }
  return shot;
}

// A part of the terminal in character cells: columns [left, right), rows [top, bottom).
struct Cells {
  int left, top, right, bottom;
};

// The terminal emulators, as started with a font that has box drawing, card suits and
// braille, at a size in cells.
struct Emulator {
  const char* name;  // its program's
  std::vector<std::string> (*command)(const std::string& instance, int columns, int rows);
  // Prepares the run's directory for the emulator and gives the environment it needs besides.
  EnvironmentChanges (*setup)(const std::string& dir) = nullptr;
};

// Shown by name in the test listing rather than as an address.
void PrintTo(const Emulator* emulator, std::ostream* os) {
  *os << emulator->name;
}

std::string Geometry(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows) + "+0+0";
}

const Emulator kXterm = {"xterm", [](const std::string& instance, int columns, int rows) {
                           return std::vector<std::string>{"xterm",
                                                           "-name",
                                                           instance,
                                                           "-fa",
                                                           "DejaVu Sans Mono",
                                                           "-fs",
                                                           "10",
                                                           "-geometry",
                                                           Geometry(columns, rows),
                                                           "-e"};
                         }};
const Emulator kRxvt = {"urxvt", [](const std::string& instance, int columns, int rows) {
                          return std::vector<std::string>{
                              "urxvt",     "+sb",
                              "-name",     instance,
                              "-fn",       "xft:DejaVu Sans Mono:pixelsize=13",
                              "-geometry", Geometry(columns, rows),
                              "-e"};
                        }};

// Konsole as root in CI, with no desktop session: Qt on X, a runtime directory of its own, no
// D-Bus, and its settings in the run's directory. Their main window state is one Konsole saved,
// with the shown flags of its two toolbars cleared, so that the window holds only the cells.
const Emulator kKonsole = {
    "konsole",
    [](const std::string& instance, int columns, int rows) {
      return std::vector<std::string>{"konsole",
                                      "-name",
                                      instance,
                                      "--nofork",
                                      "--hide-menubar",
                                      "--hide-tabbar",
                                      "-p",
                                      "TerminalColumns=" + std::to_string(columns),
                                      "-p",
                                      "TerminalRows=" + std::to_string(rows),
                                      "-p",
                                      "Font=DejaVu Sans Mono,10",
                                      "-p",
                                      "ScrollBarPosition=2",  // none
                                      "-p",
                                      "TerminalMargin=0",
                                      "-e"};
    },
    [](const std::string& dir) {
      ShellOutput("mkdir -p " + Quoted(dir + "/config") + " && mkdir -m 700 " +
                  Quoted(dir + "/runtime"));
      std::ofstream(dir + "/config/konsolerc")
          << "[MainWindow]\n"
          << "MenuBar=Disabled\n"
          << "State=AAAA/"
             "wAAAAD9AAAAAQAAAAAAAAAAAAAAAPwCAAAAAvsAAAAiAFEAdQBpAGMAawBDAG8AbQBtAGEAbgBk"
             "AHMARABvAGMAawAAAAAA/////wAAATcA////+wAAABwAUwBTAEgATQBhAG4AYQBnAGUAcgBEAG8AYwBrAAAA"
             "AAD/////AAAA5gD///8AAAMoAAACUwAAAAQAAAAEAAAACAAAAAj8AAAAAQAAAAIAAAACAAAAFgBtAGEAaQBu"
             "AFQAbwBvAGwAQgBhAHIAAAAAAP////8AAAAAAAAAAAAAABwAcwBlAHMAcwBpAG8AbgBUAG8AbwBsAGIAYQBy"
             "AAAAAKD/////AAAAAAAAAAA=\n";
      return EnvironmentChanges{
          {"QT_QPA_PLATFORM", "xcb"},           {"XDG_RUNTIME_DIR", dir + "/runtime"},
          {"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_DATA_HOME", dir + "/data"},
          {"XDG_CACHE_HOME", dir + "/cache"},   {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    }};
// zutty draws with OpenGL, which Mesa renders in software on the virtual display. It takes
// every glyph from its one font and DejaVu Sans Mono has no braille: Unifont has it all.
const Emulator kZutty = {"zutty", [](const std::string& instance, int columns, int rows) {
                           return std::vector<std::string>{
                               "zutty",
                               "-name",
                               instance,
                               "-font",
                               "unifont",
                               "-fontsize",
                               "12",
                               "-border",
                               "0",
                               "-geometry",
                               std::to_string(columns) + "x" + std::to_string(rows),
                               "-quiet",
                               "-e"};
                         }};

// One terminal emulator on a display of its own, running the intro from a script.
class EmulatorRun {
 public:
  EmulatorRun(const Emulator& emulator, const std::string& lang, int columns, int rows, bool record)
      : columns_(columns), rows_(rows) {
    const std::string instance = std::string("adintro_") + emulator.name + "_" +
                                 std::to_string(getpid()) + "_" + std::to_string(++runs_);
    dir_ = ::testing::TempDir() + "/" + instance;
    ShellOutput("rm -rf " + Quoted(dir_) + " && mkdir -p " + Quoted(dir_));
    // The intro, by itself or under script(1), which records every byte it writes.
    const std::string intro = "sh -c 'echo $$ > pid; exec " + kBinary + " 4'";
    std::ofstream script(dir_ + "/run.sh");
    script << "unset COLORTERM LC_ALL LC_CTYPE\n"
           << "export ADINTRO_HOST=terminal LANG=" << lang << "\n"
           << "cd " << Quoted(dir_) << "\n"
           << "swatch() {\n"
           << "  printf '\\033[?25l\\033[H\\033[2J'\n"
           << "  for i in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do\n"
           << "    printf '\\033[48;5;%dm    ' $i\n"
           << "  done\n"
           << "  printf '\\033[0m\\n'\n"
           << "}\n"
           << "stty -g > modes_before\n"
           << "swatch; touch ready\n"
           << "while [ ! -e go ]; do sleep 0.1; done\n"
           << "printf '\\033[?25h\\033[H\\033[2J'\n"
           << (record ? "script -q -e -c \"" + intro + "\" typescript\n" : intro + "\n")
           << "echo $? > exit_code\n"
           << "stty -g > modes_after\n"
           << "swatch; sleep 0.5; touch done\n"
           << "sleep 600\n";
    script.close();
    if (display_.Name().empty()) return;
    std::vector<std::string> argv = emulator.command(instance, columns, rows);
    argv.insert(argv.end(), {"sh", dir_ + "/run.sh"});
    EnvironmentChanges environment = {{"DISPLAY", display_.Name()}, {"LANG", lang}};
    if (emulator.setup) {
      for (auto& change : emulator.setup(dir_)) environment.push_back(std::move(change));
    }
    terminal_.Start(argv, Detached(environment));
    // Its window: the largest that has its instance name.
    std::stringstream ids(X("xdotool search --sync --classname " + instance));
    int largest = 0;
    for (std::string id; ids >> id;) {
      const std::string geometry = X("xdotool getwindowgeometry --shell " + id);
      const size_t w = geometry.find("WIDTH="), h = geometry.find("HEIGHT=");
      if (w == std::string::npos || h == std::string::npos) continue;
      const int area = std::stoi(geometry.substr(w + 6)) * std::stoi(geometry.substr(h + 7));
      if (area > largest) {
        largest = area;
        window_ = id;
      }
    }
  }
  ~EmulatorRun() {
    if (const pid_t pid = Pid()) kill(pid, SIGKILL);
  }

  bool Started() const { return !window_.empty(); }
  std::string File(const std::string& name) const { return ReadFile(dir_ + "/" + name); }
  bool Has(const std::string& name) const { return Exists(dir_ + "/" + name); }
  void Go() const { std::ofstream(dir_ + "/go").put('\n'); }
  pid_t Pid() const { return pid_t(std::atoi(File("pid").c_str())); }
  bool IntroRunning() const { return Pid() > 0 && !Has("exit_code") && kill(Pid(), 0) == 0; }
  int ExitCode() const { return Has("exit_code") ? std::atoi(File("exit_code").c_str()) : -1; }

  Shot Take() const { return ParseXwd(X("xwd -silent -id " + window_)); }
  // A shot of what the terminal shows once it has drawn everything: two in a row the same.
  Shot TakeSettled() const {
    Shot last = Take();
    for (int i = 0; i < 50; ++i) {
      Sleep(0.3);
      Shot next = Take();
      if (next.pixels == last.pixels) break;
      last = std::move(next);
    }
    return last;
  }
  // Saves `shot` beside the run's files for a look at what failed; returns the path.
  std::string Keep(const Shot& shot, const std::string& name) const {
    const std::string path = dir_ + "/" + name + ".png";
    shot.Save(path);
    return path;
  }
  // Types keys as a user would: the pointer in the window gives it the keyboard.
  void Type(const std::string& keys) const {
    X("xdotool mousemove --sync --window " + window_ + " 20 20");
    X("xdotool key --delay 200 " + keys);
  }
  // The window grows by whole cells, in pixels: not every terminal gives the window manager
  // its cell size (Konsole doesn't).
  void Resize(int columns, int rows) {
    const Shot now = Take();
    const CellGeometry cell = Geometry(now);
    const int width = now.width + int(std::lround((columns - columns_) * cell.width));
    const int height = now.height + int(std::lround((rows - rows_) * cell.height));
    X("xdotool windowsize " + window_ + " " + std::to_string(width) + " " + std::to_string(height));
    columns_ = columns;
    rows_ = rows;
  }

  // The pixels of `cells` in `shot` that differ from `background` (the few pixels of border
  // fall inside the margin kept).
  int LitPixels(const Shot& shot, const Cells& cells, uint32_t background) const {
    int lit = 0;
    ForEachPixel(shot, cells, [&](int x, int y) { lit += shot.At(x, y) != background; });
    return lit;
  }
  // The pixels of `cells` that differ between two shots.
  int Changed(const Shot& a, const Shot& b, const Cells& cells) const {
    if (a.width != b.width || a.height != b.height) return -1;
    int changed = 0;
    ForEachPixel(a, cells, [&](int x, int y) { changed += a.At(x, y) != b.At(x, y); });
    return changed;
  }
  // The colour of most pixels in `cells`.
  uint32_t CommonColour(const Shot& shot, const Cells& cells) const {
    std::map<uint32_t, int> counts;
    ForEachPixel(shot, cells, [&](int x, int y) { ++counts[shot.At(x, y)]; });
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, n] : counts) {
      if (n > most) {
        most = n;
        best = colour;
      }
    }
    return best;
  }
  // The pixels that differ between two shots in the terminal's top rows (the row of
  // palette colours and the background beside it), which stay where they are when the
  // window is resized.
  int ChangedAtTop(const Shot& a, const Shot& b) const {
    const CellGeometry cell = Geometry(b);
    const int width = std::min({a.width, b.width, int(cell.left + 72 * cell.width)});
    const int height = std::min({a.height, b.height, int(cell.top + 2 * cell.height)});
    int changed = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) changed += a.At(x, y) != b.At(x, y);
    }
    return height > 0 ? changed : -1;
  }
  // Where the cells are in the window, from the row of palette colours in `shot`: entries 1
  // and 14, never the terminal's background, fill cells 4 to 8 and 56 to 60 of the top row.
  // Some terminals (Konsole) keep a few pixels of the window beside the cells.
  void MeasureCells(const Shot& shot) {
    if (shot.width == 0) return;
    const int y = shot.height / rows_ / 2;
    const int x1 = int(6.5 * shot.width / columns_), x14 = int(58.5 * shot.width / columns_);
    if (x14 >= shot.width) return;
    const uint32_t entry1 = shot.At(x1, y), entry14 = shot.At(x14, y);
    int left = x1, right = x14, top = y, bottom = y;
    while (left > 0 && shot.At(left - 1, y) == entry1) --left;
    while (right + 1 < shot.width && shot.At(right + 1, y) == entry14) ++right;
    while (top > 0 && shot.At(x1, top - 1) == entry1) --top;
    while (bottom + 1 < shot.height && shot.At(x1, bottom + 1) == entry1) ++bottom;
    measured_ = {(right + 1 - left) / 56.0, double(bottom + 1 - top), 0, double(top)};
    measured_.left = left - 4 * measured_.width;
  }
  // The 80 x 30 grid's rows `from` to `to` (excluded), centred as the host places it.
  Cells GridRows(int from, int to) const {
    const int top = (rows_ - 30) / 2, left = (columns_ - 80) / 2;
    return {left, top + from, left + 80, top + to};
  }

 private:
  std::string X(const std::string& command) const {
    return ShellOutput("DISPLAY=" + display_.Name() + " timeout 30 " + command + " 2>/dev/null");
  }
  void ForEachPixel(const Shot& shot, const Cells& cells,
                    const std::function<void(int, int)>& f) const {
    if (shot.width == 0) return;
    const CellGeometry cell = Geometry(shot);
    const int x0 = int(cell.left + cells.left * cell.width) + 3;
    const int x1 = int(cell.left + cells.right * cell.width) - 3;
    const int y0 = int(cell.top + cells.top * cell.height) + 3;
    const int y1 = int(cell.top + cells.bottom * cell.height) - 3;
    for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) f(x, y);
    }
  }

  static inline int runs_ = 0;
  VirtualDisplay display_;
  int columns_, rows_;
  // The cells' size in pixels and where the first column begins.
  struct CellGeometry {
    double width = 0, height = 0, left = 0, top = 0;
  };
  // As measured, or else the cells taken to fill the window of `shot`.
  CellGeometry Geometry(const Shot& shot) const {
    if (measured_.width > 0) return measured_;
    return {double(shot.width) / columns_, double(shot.height) / rows_, 0, 0};
  }
  CellGeometry measured_;
  std::string dir_, window_;
  Child terminal_;  // killed with the run
};

std::string SkipReason(const Emulator& emulator) {
  for (const std::string program : {"Xvfb", "xwd", "xdotool", "script", emulator.name}) {
    if (!Have(program)) return program + " is not installed";
  }
  return "";
}

// The intro from the fades to its end, as the user saw it: still running after 5 s,
// the picture's colours changing during the fades, the dots in the animation, M and a key
// ending it with exit code 0, and then the terminal's colours as they were.
void PlayThrough(EmulatorRun& run, const Shot& before) {
  const Cells picture = run.GridRows(0, 21), dots = run.GridRows(22, 30);
  ASSERT_TRUE(WaitFor([&] { return run.Pid() > 0; }));
  const auto start = std::chrono::steady_clock::now();
  auto since_start = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // The picture is drawn; during the fades its colours change from one shot to the next.
  Shot first;
  ASSERT_TRUE(WaitFor([&] {
    first = run.Take();
    return run.LitPixels(first, picture, run.CommonColour(first, picture)) > 2000;
  })) << run.Keep(first, "first");
  Sleep(std::max(0.0, 3 - since_start()));
  const Shot fade_a = run.Take();
  Sleep(2);
  const Shot fade_b = run.Take();
  EXPECT_GT(run.Changed(fade_a, fade_b, picture), 500)
      << run.Keep(fade_a, "fade_a") << " " << run.Keep(fade_b, "fade_b");
  Sleep(std::max(0.0, 5.5 - since_start()));
  EXPECT_TRUE(run.IntroRunning()) << "exit code " << run.ExitCode();
  // No dots during the fades, then the dots of the animation.
  EXPECT_LT(run.LitPixels(fade_b, dots, run.CommonColour(fade_b, dots)), 5)
      << run.Keep(fade_b, "fade_b");
  Shot animation;
  EXPECT_TRUE(WaitFor([&] {
    animation = run.Take();
    return run.LitPixels(animation, dots, run.CommonColour(animation, dots)) > 30;
  })) << run.Keep(animation, "animation");

  run.Type("M");
  Sleep(1);
  run.Type("x");
  ASSERT_TRUE(WaitFor([&] { return run.Has("done"); }));
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.File("modes_after"), run.File("modes_before"));
  // The same row of palette colours on the same background as before the intro.
  const Shot after = run.TakeSettled();
  EXPECT_EQ(run.ChangedAtTop(before, after), 0)
      << run.Keep(before, "before") << " " << run.Keep(after, "after");
}

// Starts the terminal and takes the shot of its colours before the intro.
Shot Before(EmulatorRun& run) {
  Shot before;
  if (!run.Started() || !WaitFor([&] { return run.Has("ready"); })) return before;
  before = run.TakeSettled();
  run.MeasureCells(before);
  run.Go();
  return before;
}

class TerminalEmulator : public ::testing::TestWithParam<const Emulator*> {
 protected:
  void SetUp() override {
    const std::string reason = SkipReason(*GetParam());
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
};

TEST_P(TerminalEmulator, PlaysTheIntroAndPutsTheTerminalBack) {
  EmulatorRun run(*GetParam(), "C.UTF-8", 100, 35, false);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  PlayThrough(run, before);
}

// Outside UTF-8 the intro is drawn in ASCII: no byte above 7Fh reaches the terminal.
TEST_P(TerminalEmulator, InTheCLocaleDrawsInAscii) {
  EmulatorRun run(*GetParam(), "C", 100, 35, true);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  PlayThrough(run, before);
  const std::string typescript = run.File("typescript");
  EXPECT_GT(typescript.size(), 10000u);
  const size_t high = size_t(std::count_if(typescript.begin(), typescript.end(),
                                           [](char c) { return uint8_t(c) >= 0x80; }));
  EXPECT_EQ(high, 0u);
  EXPECT_NE(typescript.find("+---"), std::string::npos);
}

// At the usual 80 x 24 the request is all there is until the terminal is large enough; then
// the intro starts from its beginning.
TEST_P(TerminalEmulator, At80By24TheIntroWaitsForALargerTerminal) {
  EmulatorRun run(*GetParam(), "C.UTF-8", 80, 24, false);
  const Shot before = Before(run);
  ASSERT_GT(before.width, 0) << "the terminal did not start";
  ASSERT_TRUE(WaitFor([&] { return run.Pid() > 0; }));
  const Cells request = {0, 0, 80, 1}, rest = {0, 1, 80, 24};
  Shot waiting;
  ASSERT_TRUE(WaitFor([&] {
    waiting = run.Take();
    return run.LitPixels(waiting, request, run.CommonColour(waiting, request)) > 100;
  })) << run.Keep(waiting, "waiting");
  Sleep(3);
  waiting = run.Take();
  EXPECT_LT(run.LitPixels(waiting, rest, run.CommonColour(waiting, rest)), 5)
      << run.Keep(waiting, "waiting");
  EXPECT_TRUE(run.IntroRunning());

  run.Resize(100, 35);
  PlayThrough(run, before);
}

INSTANTIATE_TEST_SUITE_P(Debian, TerminalEmulator,
                         ::testing::Values(&kXterm, &kRxvt, &kKonsole, &kZutty),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
