#include "tests/support/emulator.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "host/common/frame_rgb.h"
#include "host/headless/png_writer.h"
#include "tests/support/process.h"

namespace {

const std::string kBinary = ADINTRO_BINARY;

uint32_t BigEndian32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

std::string Geometry(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows) + "+0+0";
}

std::vector<std::string> Xterm(const std::vector<std::string>& options, const std::string& instance,
                               int columns, int rows) {
  std::vector<std::string> argv = {"xterm", "-name", instance};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"-geometry", Geometry(columns, rows), "-e"});
  return argv;
}

// A home of the run's own, so that no settings or state of an earlier run are read.
EnvironmentChanges OwnHome(const std::string& dir) {
  return {{"HOME", dir}};
}

}  // namespace

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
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

VirtualDisplay::VirtualDisplay() {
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

VirtualDisplay::~VirtualDisplay() {
  if (server_.Pid() > 0) {
    kill(server_.Pid(), SIGTERM);
    server_.Wait();
  }
}

bool Shot::Save(const std::string& path) const {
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

void PrintTo(const Emulator* emulator, std::ostream* os) {
  *os << emulator->name;
}

const Emulator kXterm = {
    "xterm", [](const std::string& instance, int columns, int rows) {
      return Xterm({"-fa", "DejaVu Sans Mono", "-fs", "10"}, instance, columns, rows);
    }};
// As a VT340, xterm draws sixel images (it tells so in its device attributes).
const Emulator kXtermVt340 = {
    "xterm_vt340", [](const std::string& instance, int columns, int rows) {
      return Xterm({"-ti", "vt340", "-fa", "Mono", "-fs", "12"}, instance, columns, rows);
    }};
// Dark text on a light background, as xterm's own defaults are.
const Emulator kXtermOnWhite = {
    "xterm_on_white", [](const std::string& instance, int columns, int rows) {
      return Xterm({"-bg", "white", "-fg", "black", "-fa", "DejaVu Sans Mono", "-fs", "10"},
                   instance, columns, rows);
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
// mlterm with its own font and colours (black on white), and no settings but its defaults.
const Emulator kMlterm = {"mlterm",
                          [](const std::string& instance, int columns, int rows) {
                            return std::vector<std::string>{
                                "mlterm", "-N", instance, "-g", Geometry(columns, rows), "-e"};
                          },
                          OwnHome};
// kitty draws with OpenGL: Mesa in software, as the virtual display has no GPU. No settings
// file, its default font, and a first window of the size asked for in cells.
const Emulator kKitty = {"kitty",
                         [](const std::string& instance, int columns, int rows) {
                           return std::vector<std::string>{
                               "kitty",
                               "--config",
                               "NONE",
                               "--name",
                               instance,
                               "-o",
                               "initial_window_width=" + std::to_string(columns) + "c",
                               "-o",
                               "initial_window_height=" + std::to_string(rows) + "c",
                               "-o",
                               "remember_window_size=no",
                               "--"};
                         },
                         [](const std::string& dir) {
                           EnvironmentChanges changes = OwnHome(dir);
                           changes.push_back({"LIBGL_ALWAYS_SOFTWARE", "1"});
                           return changes;
                         }};

bool CanRun(const Emulator& emulator, std::string& error) {
  const std::string program = emulator.command("", 80, 24)[0];
  for (const std::string needed : {"Xvfb", "xwd", "xdotool", "script", program.c_str()}) {
    if (!Have(needed)) {
      error = needed + " is not installed";
      return false;
    }
  }
  return true;
}

EmulatorRun::EmulatorRun(const Emulator& emulator, const std::string& lang, int columns, int rows,
                         Launch launch,
                         const std::vector<std::pair<std::string, std::string>>& environment)
    : columns_(columns), rows_(rows) {
  const std::string instance = std::string("adintro_") + emulator.name + "_" +
                               std::to_string(getpid()) + "_" + std::to_string(++runs_);
  dir_ = ::testing::TempDir() + "/" + instance;
  ShellOutput("rm -rf " + Quoted(dir_) + " && mkdir -p " + Quoted(dir_));
  std::ofstream intro(Path("intro.sh"));
  intro << "echo $$ > pid\nexec env";
  for (const auto& [name, value] : environment) intro << " " << name << "=" << Quoted(value);
  intro << " " << kBinary << " 4\n";
  intro.close();
  std::string start = "sh intro.sh; echo $? > exit_code\n";
  if (launch == Launch::kRecorded) {
    start = "script -q -e -c 'sh intro.sh' typescript; echo $? > exit_code\n";
  } else if (launch == Launch::kInTmux) {
    start = "env -u TMUX tmux -S tmux.sock -f /dev/null new-session -c " + Quoted(dir_) +
            " 'sh intro.sh; echo $? > exit_code'\n";
  }
  std::ofstream script(Path("run.sh"));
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
         << start << "stty -g > modes_after\n"
         << "swatch; sleep 0.5; touch done\n"
         << "sleep 600\n";
  script.close();
  if (display_.Name().empty()) return;
  std::vector<std::string> argv = emulator.command(instance, columns, rows);
  argv.insert(argv.end(), {"sh", Path("run.sh")});
  EnvironmentChanges changes = {{"DISPLAY", display_.Name()}, {"LANG", lang}};
  if (emulator.setup) {
    for (auto& change : emulator.setup(dir_)) changes.push_back(std::move(change));
  }
  terminal_.Start(argv, Detached(changes));
  instance_ = instance;
  FindWindow();
}

// The largest window that has the run's instance or class name. A terminal may open a window
// of that name for a moment while it starts (kitty does), so the search is made again once the
// script shows that it runs in the terminal's own, and again while every window it found was
// gone before its size could be asked.
void EmulatorRun::FindWindow() {
  window_.clear();
  for (int attempt = 0; attempt < 20 && window_.empty(); ++attempt) {
    if (attempt > 0) Sleep(0.25);
    const std::string found = X("xdotool search --sync --class --classname " + instance_);
    if (found.empty()) return;  // no such window in 30 s
    std::stringstream ids(found);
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
}

EmulatorRun::~EmulatorRun() {
  if (const pid_t pid = Pid()) kill(pid, SIGKILL);
}

Shot EmulatorRun::WaitReady() {
  Shot before;
  if (!Started() || !WaitFor([&] { return Has("ready"); })) return before;
  FindWindow();
  before = TakeSettled();
  MeasureCells(before);
  return before;
}

void EmulatorRun::Go() const {
  std::ofstream(Path("go")).put('\n');
}

pid_t EmulatorRun::Pid() const {
  return pid_t(std::atoi(File("pid").c_str()));
}

bool EmulatorRun::IntroRunning() const {
  return Pid() > 0 && !Has("exit_code") && kill(Pid(), 0) == 0;
}

int EmulatorRun::ExitCode() const {
  return Has("exit_code") ? std::atoi(File("exit_code").c_str()) : -1;
}

Shot EmulatorRun::Take() const {
  return ParseXwd(X("xwd -silent -id " + window_));
}

Shot EmulatorRun::TakeSettled() const {
  Shot last = Take();
  for (int i = 0; i < 50; ++i) {
    Sleep(0.3);
    Shot next = Take();
    if (next.pixels == last.pixels) break;
    last = std::move(next);
  }
  return last;
}

std::string EmulatorRun::Keep(const Shot& shot, const std::string& name) const {
  const std::string path = Path(name + ".png");
  shot.Save(path);
  return path;
}

void EmulatorRun::Type(const std::string& keys) const {
  // Once: xdotool's wait for the pointer to move takes 15 s when it is already there.
  if (!pointer_in_) X("xdotool mousemove --sync --window " + window_ + " 20 20");
  pointer_in_ = true;
  X("xdotool key --delay 200 " + keys);
}

void EmulatorRun::Resize(int columns, int rows) {
  const Shot now = Take();
  const CellGeometry cell = Geometry(now);
  const int width = now.width + int(std::lround((columns - columns_) * cell.width));
  const int height = now.height + int(std::lround((rows - rows_) * cell.height));
  X("xdotool windowsize " + window_ + " " + std::to_string(width) + " " + std::to_string(height));
  columns_ = columns;
  rows_ = rows;
}

int EmulatorRun::LitPixels(const Shot& shot, const Cells& cells, uint32_t background) const {
  int lit = 0;
  ForEachPixel(shot, cells, [&](int x, int y) { lit += shot.At(x, y) != background; });
  return lit;
}

int EmulatorRun::Changed(const Shot& a, const Shot& b, const Cells& cells) const {
  if (a.width != b.width || a.height != b.height) return -1;
  int changed = 0;
  ForEachPixel(a, cells, [&](int x, int y) { changed += a.At(x, y) != b.At(x, y); });
  return changed;
}

uint32_t EmulatorRun::CommonColour(const Shot& shot, const Cells& cells) const {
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

int EmulatorRun::ChangedAtTop(const Shot& a, const Shot& b) const {
  const CellGeometry cell = Geometry(b);
  const int width = std::min({a.width, b.width, int(cell.left + 72 * cell.width)});
  const int height = std::min({a.height, b.height, int(cell.top + 2 * cell.height)});
  int changed = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) changed += a.At(x, y) != b.At(x, y);
  }
  return height > 0 ? changed : -1;
}

void EmulatorRun::MeasureCells(const Shot& shot) {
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

Cells EmulatorRun::GridRows(int from, int to) const {
  const int top = (rows_ - 30) / 2, left = (columns_ - 80) / 2;
  return {left, top + from, left + 80, top + to};
}

std::string EmulatorRun::X(const std::string& command) const {
  return ShellOutput("DISPLAY=" + display_.Name() + " timeout 30 " + command + " 2>/dev/null");
}

void EmulatorRun::ForEachPixel(const Shot& shot, const Cells& cells,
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

EmulatorRun::CellGeometry EmulatorRun::Geometry(const Shot& shot) const {
  if (measured_.width > 0) return measured_;
  return {double(shot.width) / columns_, double(shot.height) / rows_, 0, 0};
}
