// The window host end to end: the real binary on the X display that the test command
// starts (ADINTRO_TEST_DISPLAY), watched and driven as a user would with xdotool and xwd.
// Window tests take turns on that display (test_display.h).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/common/text_screen.h"
#include "pc/colour.h"
#include "pc/machine.h"
#include "tests/support/child.h"
#include "tests/support/process.h"
#include "tests/support/run.h"
#include "tests/support/test_display.h"

// Last: Xlib's macros (None, Bool, Status) would clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr int kPictureRows = 336;  // pixel rows 0 to 335 hold the picture, the dots below

// The binary as a child process: standard input /dev/null, standard output and error pipes,
// its own session, and with `terminal` a pseudo-terminal as its controlling terminal (in raw
// mode, so the test sees the bytes the program writes). The child is killed if the test ends
// before it does.
class IntroChild : public Child {
 public:
  IntroChild(EnvironmentChanges environment, bool terminal) {
    ChildOptions options;
    options.environment = {{"WAYLAND_DISPLAY", std::nullopt}};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.terminal = terminal;
    options.raw = true;
    options.new_session = true;
    options.input = Handle::kNull;
    options.output = options.error = Handle::kPipe;
    EXPECT_TRUE(Start({ADINTRO_BINARY}, options)) << "cannot start " << ADINTRO_BINARY;
  }
};

// The child's window, once it has one, by its process id and its title; none if the child
// ends first or none appears within 60 s (a window that a busy machine brings late is not the
// fault these tests look for). Reads the child meanwhile, so that what it writes never fills
// a pipe.
std::optional<unsigned long> WaitForWindow(const std::string& display, Child& child) {
  const std::string command = "DISPLAY=" + display + " xdotool search --all --pid " +
                              std::to_string(child.Pid()) + " --name '^adintro$' 2>/dev/null";
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    const std::string found = ShellOutput(command);
    if (!found.empty()) return std::stoul(found);
    if (!child.Read(50)) break;
  }
  return std::nullopt;
}

// Why WaitForWindow found none: whether the child ended, and what it wrote. A child whose
// pipes have just closed gets a moment to be reaped, so that it is not called running.
std::string NoWindow(Child& child) {
  const std::optional<int> code = child.Wait(2);
  return "no window titled adintro appeared; the program " +
         (code ? "ended with " + std::to_string(*code) : std::string("is still running")) +
         "; standard error: " + ::testing::PrintToString(child.Error()) +
         "; on the terminal: " + ::testing::PrintToString(child.Received());
}

// Types `key` (an xdotool key name, with its modifiers) into the window through the X server's
// keyboard (XTEST), as a user at the keyboard would: press and release, once the window has
// the focus. False if the window never got it. (`xdotool key --window` decides anew for each
// press and release whether the window has the focus, and sends the ones that find it without
// as events of their own to the window: when a key ends the program, its release then reaches
// no window, the server keeps the key held, and it repeats into the next window on the display.)
bool SendKey(const std::string& display, unsigned long window, const std::string& key) {
  const std::string xdotool = "DISPLAY=" + display + " xdotool ";
  const std::string id = std::to_string(window);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (ShellOutput(xdotool + "getwindowfocus -f 2>/dev/null") != id + "\n") {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ShellOutput(xdotool + "key " + key + " 2>/dev/null");
  return true;
}

// The few Xlib calls the tests make themselves, loaded at run time (the test binary links no
// X library): closing a window as a window manager's close button does, watching the requests
// that windows send to the window manager, and a window manager that never maps a window.
class XClient {
 public:
  explicit XClient(const std::string& display) {
    library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library_) return;
    Load(open_display_, "XOpenDisplay");
    Load(close_display_, "XCloseDisplay");
    Load(intern_atom_, "XInternAtom");
    Load(send_event_, "XSendEvent");
    Load(flush_, "XFlush");
    Load(select_input_, "XSelectInput");
    Load(pending_, "XPending");
    Load(next_event_, "XNextEvent");
    Load(connection_number_, "XConnectionNumber");
    Load(default_root_window_, "XDefaultRootWindow");
    Load(destroy_window_, "XDestroyWindow");
    Load(sync_, "XSync");
    Load(get_window_attributes_, "XGetWindowAttributes");
    if (open_display_) display_ = open_display_(display.c_str());
  }
  ~XClient() {
    if (display_) close_display_(display_);
    if (library_) dlclose(library_);
  }
  bool ok() const { return display_ != nullptr; }

  // WM_DELETE_WINDOW, the request of a window manager's close button.
  void Close(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = intern_atom_(display_, "WM_PROTOCOLS", 0);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(intern_atom_(display_, "WM_DELETE_WINDOW", 0));
    event.xclient.data.l[1] = CurrentTime;
    send_event_(display_, window, 0, NoEventMask, &event);
    flush_(display_);
  }

  // Destroys another client's window, as any client may.
  void Destroy(unsigned long window) {
    destroy_window_(display_, window);
    sync_(display_, 0);
  }

  void WatchRootWindow() {
    select_input_(display_, default_root_window_(display_), SubstructureNotifyMask);
    flush_(display_);
  }

  // Takes the window manager's place and leaves every window's map request unanswered (a
  // busy window manager answers late): no window on the display is ever mapped.
  void RedirectRootWindow() {
    select_input_(display_, default_root_window_(display_), SubstructureRedirectMask);
    sync_(display_, 0);
  }

  bool Mapped(unsigned long window) {
    XWindowAttributes attributes{};
    return get_window_attributes_(display_, window, &attributes) &&
           attributes.map_state != IsUnmapped;
  }

  // The next _NET_WM_STATE request for `window` that names `state`: 1 add, 0 remove.
  std::optional<long> NextStateRequest(unsigned long window, const char* state,
                                       std::chrono::seconds timeout) {
    const Atom wm_state = intern_atom_(display_, "_NET_WM_STATE", 0);
    const Atom wanted = intern_atom_(display_, state, 0);
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (pending_(display_) == 0) {
        pollfd p{connection_number_(display_), POLLIN, 0};
        poll(&p, 1, 50);
        continue;
      }
      XEvent event;
      next_event_(display_, &event);
      const XClientMessageEvent& m = event.xclient;
      if (event.type == ClientMessage && m.window == window && m.message_type == wm_state &&
          (Atom(m.data.l[1]) == wanted || Atom(m.data.l[2]) == wanted)) {
        return m.data.l[0];
      }
    }
    return std::nullopt;
  }

 private:
  template <typename F>
  void Load(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library_, name));
  }

  void* library_ = nullptr;
  Display* display_ = nullptr;
  Display* (*open_display_)(const char*) = nullptr;
  int (*close_display_)(Display*) = nullptr;
  Atom (*intern_atom_)(Display*, const char*, int) = nullptr;
  int (*send_event_)(Display*, Window, int, long, XEvent*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  int (*select_input_)(Display*, Window, long) = nullptr;
  int (*pending_)(Display*) = nullptr;
  int (*next_event_)(Display*, XEvent*) = nullptr;
  int (*connection_number_)(Display*) = nullptr;
  Window (*default_root_window_)(Display*) = nullptr;
  int (*destroy_window_)(Display*, Window) = nullptr;
  int (*sync_)(Display*, int) = nullptr;
  int (*get_window_attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
};

// A window's contents as xwd reads them from the X server, as 0xRRGGBB.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

uint32_t BigEndian32(const std::string& data, size_t at) {
  return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
         uint32_t(uint8_t(data[at + 2])) << 8 | uint8_t(data[at + 3]);
}

std::optional<Screenshot> TakeScreenshot(const std::string& display, unsigned long window) {
  const std::string xwd = ShellOutput("xwd -silent -display " + display + " -id " +
                                      std::to_string(window) + " 2>/dev/null");
  if (xwd.size() < 100) return std::nullopt;
  uint32_t h[25];
  for (int i = 0; i < 25; ++i) h[i] = BigEndian32(xwd, size_t(i) * 4);
  const uint32_t header_size = h[0], width = h[4], height = h[5], byte_order = h[7];
  const uint32_t bits_per_pixel = h[11], bytes_per_line = h[12], colours = h[19];
  const uint32_t masks[3] = {h[14], h[15], h[16]};
  const size_t data = header_size + size_t(colours) * 12;
  if (h[2] != 2 || bits_per_pixel != 32 || xwd.size() < data + size_t(bytes_per_line) * height) {
    ADD_FAILURE() << "xwd gave an image this test doesn't read: format " << h[2] << ", "
                  << bits_per_pixel << " bits per pixel";
    return std::nullopt;
  }
  Screenshot shot;
  shot.width = int(width);
  shot.height = int(height);
  shot.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = data + size_t(y) * bytes_per_line + x * 4;
      uint32_t value = 0;
      for (int b = 0; b < 4; ++b) {
        const uint32_t byte = uint8_t(xwd[at + b]);
        value |= byte_order == 0 ? byte << (8 * b) : byte << (8 * (3 - b));
      }
      uint32_t rgb = 0;
      for (const uint32_t mask : masks) {
        rgb = rgb << 8 | (value & mask) >> __builtin_ctz(mask);
      }
      shot.pixels[size_t(y) * width + x] = rgb;
    }
  }
  return shot;
}

// The 640 x 480 PC pixels shown at a whole scale, centred in the window with black around
// them; nothing, with the fault in `error`, unless every PC pixel is a uniform square and the
// border black.
std::optional<std::vector<uint32_t>> PcPixels(const Screenshot& shot, int scale,
                                              std::string& error) {
  const int left = (shot.width - kWidth * scale) / 2, top = (shot.height - kHeight * scale) / 2;
  std::vector<uint32_t> pc(size_t(kWidth) * kHeight);
  int uneven = 0, border = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int px = (x - left) / scale, py = (y - top) / scale;
      if (x < left || y < top || px >= kWidth || py >= kHeight) {
        border += shot.At(x, y) != 0;
        continue;
      }
      const uint32_t corner = shot.At(left + px * scale, top + py * scale);
      uneven += shot.At(x, y) != corner;
      pc[size_t(py) * kWidth + px] = corner;
    }
  }
  if (uneven == 0 && border == 0) return pc;
  error = std::to_string(uneven) + " window pixels differ from the rest of their PC pixel, " +
          std::to_string(border) + " around the picture are not black (" +
          std::to_string(shot.width) + " x " + std::to_string(shot.height) + " at scale " +
          std::to_string(scale) + ")";
  return std::nullopt;
}

// The distinct colours other than black in PC pixel rows [from, to).
std::set<uint32_t> ColoursIn(const std::vector<uint32_t>& pc, int from, int to) {
  std::set<uint32_t> colours;
  for (int i = from * kWidth; i < to * kWidth; ++i) {
    if (pc[size_t(i)] != 0) colours.insert(pc[size_t(i)]);
  }
  return colours;
}

bool IsGrey(uint32_t rgb) {
  return (rgb >> 16 & 0xFF) == (rgb & 0xFF) && (rgb >> 8 & 0xFF) == (rgb & 0xFF);
}

struct Picture {
  int width = 0, height = 0;  // the window's
  std::vector<uint32_t> pc;   // the PC pixels it shows
};

// Screenshots until `accept` takes one's PC pixels or the time is up. Shots caught while the
// window changes size may not show the picture at its place yet; only the last one counts.
std::optional<Picture> WaitForPicture(
    const std::string& display, unsigned long window, int scale, std::chrono::seconds timeout,
    const std::function<bool(const std::vector<uint32_t>&)>& accept) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::string error;
  while (Clock::now() < deadline) {
    const std::optional<Screenshot> shot = TakeScreenshot(display, window);
    if (!shot) continue;
    error.clear();
    const auto pc = PcPixels(*shot, scale, error);
    if (pc && accept(*pc)) return Picture{shot->width, shot->height, *pc};
  }
  if (!error.empty()) ADD_FAILURE() << error;
  return std::nullopt;
}

// The range each picture colour's components pass through during the animation, from the
// tints that the fade-in leaves to the bands the colour cycling swings in, in 6-bit DAC
// levels: registers 1, 2 and 3. (Register 3's green starts at 15, below its band.)
struct Band {
  uint8_t low[3], high[3];
};
constexpr Band kTintBands[3] = {
    {{19, 9, 11}, {22, 33, 63}}, {{9, 9, 9}, {16, 22, 63}}, {{19, 15, 19}, {52, 31, 34}}};

bool InBand(uint32_t rgb, const Band& band) {
  for (int c = 0; c < 3; ++c) {
    const uint8_t value = uint8_t(rgb >> (16 - 8 * c));
    if (value < pc::SixToEightBits(band.low[c]) || value > pc::SixToEightBits(band.high[c])) {
      return false;
    }
  }
  return true;
}

// Three colours, one in each register's band.
bool AreTheThreeTints(const std::set<uint32_t>& colours) {
  if (colours.size() != 3) return false;
  std::vector<uint32_t> c(colours.begin(), colours.end());
  std::sort(c.begin(), c.end());
  do {
    if (InBand(c[0], kTintBands[0]) && InBand(c[1], kTintBands[1]) && InBand(c[2], kTintBands[2])) {
      return true;
    }
  } while (std::next_permutation(c.begin(), c.end()));
  return false;
}

// The largest whole scale of 640 x 480 that fits the display.
int ScaleForDisplay(const std::string& display) {
  int width = 0, height = 0;
  std::sscanf(ShellOutput("DISPLAY=" + display + " xdotool getdisplaygeometry").c_str(), "%d %d",
              &width, &height);
  return std::max(1, std::min(width / kWidth, height / kHeight));
}

// The text screen the intro leaves, from a headless run: the picture in rows 0 to 20.
std::string ExpectedTerminalText() {
  RunScript script;
  script.keys = {{1, "Esc"}};
  EXPECT_EQ(RunHeadless(script).exit_code, 0);
  const std::string screen = TextScreenUtf8(pc::Display());
  std::string text = "\x1b[H\x1b[2J";
  size_t line = 0;
  for (int row = 0; row < 21; ++row) {
    const size_t end = screen.find('\n', line);
    text += screen.substr(line, end - line) + "\r\n";
    line = end + 1;
  }
  return text;
}

TEST(WindowRun, PictureInWhiteThenThreeTintsThenMAndAKeyEndTheRunInTheTerminal) {
  REQUIRE_TEST_DISPLAY(display);
  const int scale = ScaleForDisplay(*display);
  IntroChild child({{"DISPLAY", *display}, {"ADINTRO_HOST", "window"}}, true);
  const std::optional<unsigned long> window = WaitForWindow(*display, child);
  ASSERT_TRUE(window) << NoWindow(child);

  // The first picture on screen: the three groups still white, or the first one fading
  // through grey.
  const auto white = WaitForPicture(
      *display, *window, scale, std::chrono::seconds(10),
      [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); });
  ASSERT_TRUE(white) << "the picture never appeared";
  EXPECT_EQ(white->width, kWidth * scale);
  EXPECT_EQ(white->height, kHeight * scale);
  const std::set<uint32_t> start_colours = ColoursIn(white->pc, 0, kPictureRows);
  EXPECT_TRUE(start_colours.count(0xFFFFFF)) << "no white in the picture at the start";
  EXPECT_TRUE(std::all_of(start_colours.begin(), start_colours.end(), IsGrey))
      << "the picture has colours at the start";
  EXPECT_TRUE(ColoursIn(white->pc, kPictureRows, kHeight).empty());

  // After the fades (retrace 756, about 12.6 s): the animation's dots below, the picture in
  // its three tints.
  const auto tinted = WaitForPicture(
      *display, *window, scale, std::chrono::seconds(60), [](const std::vector<uint32_t>& pc) {
        return ColoursIn(pc, kPictureRows, kHeight).count(0xFFFFFF) > 0;
      });
  ASSERT_TRUE(tinted) << "the dots never appeared";
  const std::set<uint32_t> tints = ColoursIn(tinted->pc, 0, kPictureRows);
  EXPECT_TRUE(AreTheThreeTints(tints)) << "picture colours: " << ::testing::PrintToString(tints);

  ASSERT_TRUE(SendKey(*display, *window, "M")) << "the window never had the focus";
  ASSERT_TRUE(SendKey(*display, *window, "x")) << "the window lost the focus";
  EXPECT_EQ(child.Wait(20), 0);
  EXPECT_EQ(child.Output(), kClosingText);
  EXPECT_EQ(child.Error(), "");
  EXPECT_EQ(child.Received(), ExpectedTerminalText());
}

TEST(WindowRun, ResizedWindowLetterboxesAndClosingItStopsTheProgramWith255) {
  REQUIRE_TEST_DISPLAY(display);
  XClient x(*display);
  ASSERT_TRUE(x.ok()) << "cannot open " << *display << " with libX11";
  IntroChild child({{"DISPLAY", *display}, {"ADINTRO_HOST", "window"}, {"ADINTRO_SCALE", "1"}},
                   false);
  const std::optional<unsigned long> window = WaitForWindow(*display, child);
  ASSERT_TRUE(window) << NoWindow(child);
  const auto picture = WaitForPicture(
      *display, *window, 1, std::chrono::seconds(10),
      [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); });
  ASSERT_TRUE(picture) << "the picture never appeared";
  EXPECT_EQ(picture->width, kWidth);  // ADINTRO_SCALE=1
  EXPECT_EQ(picture->height, kHeight);

  // Made larger, but not twice as large: the picture stays at scale 1, centred.
  const std::string id = std::to_string(*window);
  ShellOutput("DISPLAY=" + *display + " xdotool windowmove " + id + " 0 0 windowsize " + id +
              " 1000 700");
  const auto letterboxed = WaitForPicture(
      *display, *window, 1, std::chrono::seconds(10),
      [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); });
  ASSERT_TRUE(letterboxed) << "no picture in the resized window";
  EXPECT_EQ(letterboxed->width, 1000);
  EXPECT_EQ(letterboxed->height, 700);

  x.Close(*window);
  EXPECT_EQ(child.Wait(10), 255);
  EXPECT_EQ(child.Output(), "");
  EXPECT_EQ(child.Error(), "");
}

TEST(WindowRun, StopSignalsEndTheProgramWith255) {
  REQUIRE_TEST_DISPLAY(display);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    IntroChild child({{"DISPLAY", *display}, {"ADINTRO_HOST", "window"}, {"ADINTRO_SCALE", "1"}},
                     false);
    ASSERT_TRUE(WaitForWindow(*display, child)) << NoWindow(child);
    kill(child.Pid(), signal);
    EXPECT_EQ(child.Wait(10), 255) << strsignal(signal);
    EXPECT_EQ(child.Output(), "") << strsignal(signal);
    EXPECT_EQ(child.Error(), "") << strsignal(signal);
  }
}

// Ctrl-C twice in a row ends the program as a stop request; once, it is the intro's key: the
// intro goes on and ends as usual at Esc.
TEST(WindowRun, ASecondCtrlCStopsWith255AndASingleOneIsTheIntrosKey) {
  REQUIRE_TEST_DISPLAY(display);
  for (const bool twice : {true, false}) {
    IntroChild child({{"DISPLAY", *display}, {"ADINTRO_HOST", "window"}, {"ADINTRO_SCALE", "1"}},
                     false);
    const std::optional<unsigned long> window = WaitForWindow(*display, child);
    ASSERT_TRUE(window) << NoWindow(child);
    // Keys only once the window shows the picture: before that it may not take them yet.
    ASSERT_TRUE(WaitForPicture(
        *display, *window, 1, std::chrono::seconds(10),
        [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); }))
        << "the picture never appeared";
    ASSERT_TRUE(SendKey(*display, *window, twice ? "ctrl+c ctrl+c" : "ctrl+c"))
        << "the window never had the focus";
    if (twice) {
      EXPECT_EQ(child.Wait(10), 255);
      EXPECT_EQ(child.Output(), "");
    } else {
      EXPECT_EQ(child.Wait(3), std::nullopt) << "one Ctrl-C ended the program";
      ASSERT_TRUE(SendKey(*display, *window, "Escape")) << "the window lost the focus";
      EXPECT_EQ(child.Wait(30), 0);
      EXPECT_EQ(child.Output(), kClosingText);
    }
    EXPECT_EQ(child.Error(), "") << twice;
  }
}

// ADINTRO_FULLSCREEN=1 starts in fullscreen, and Alt+Enter leaves it and enters it again.
// The test display has no window manager to grant these requests, so the requests are what
// can be seen. The intro never gets Alt+Enter as a key: the fades go on, where a key would
// have cut them short.
TEST(WindowRun, FullscreenAtTheStartAndAltEnterTogglesItWithoutAKeyForTheIntro) {
  REQUIRE_TEST_DISPLAY(display);
  XClient x(*display);
  ASSERT_TRUE(x.ok()) << "cannot open " << *display << " with libX11";
  x.WatchRootWindow();
  IntroChild child({{"DISPLAY", *display},
                    {"ADINTRO_HOST", "window"},
                    {"ADINTRO_SCALE", "1"},
                    {"ADINTRO_FULLSCREEN", "1"}},
                   false);
  const std::optional<unsigned long> window = WaitForWindow(*display, child);
  ASSERT_TRUE(window) << NoWindow(child);
  constexpr const char* kFullscreen = "_NET_WM_STATE_FULLSCREEN";
  EXPECT_EQ(x.NextStateRequest(*window, kFullscreen, std::chrono::seconds(5)), 1);
  ASSERT_TRUE(WaitForPicture(
      *display, *window, 1, std::chrono::seconds(10),
      [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); }));
  ASSERT_TRUE(SendKey(*display, *window, "alt+Return")) << "the window never had the focus";
  EXPECT_EQ(x.NextStateRequest(*window, kFullscreen, std::chrono::seconds(5)), 0);
  ASSERT_TRUE(SendKey(*display, *window, "alt+Return")) << "the window lost the focus";
  EXPECT_EQ(x.NextStateRequest(*window, kFullscreen, std::chrono::seconds(5)), 1);
  // Had the intro read a key, the fades would be over within a fifth of a second; as it is,
  // the third group of the picture stays white for four seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::optional<Screenshot> shot = TakeScreenshot(*display, *window);
  ASSERT_TRUE(shot);
  std::string error;
  const auto pc = PcPixels(*shot, 1, error);
  ASSERT_TRUE(pc) << error;
  const std::set<uint32_t> colours = ColoursIn(*pc, 0, kPictureRows);
  EXPECT_TRUE(colours.count(0xFFFFFF)) << ::testing::PrintToString(colours);
  EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), IsGrey));
}

TEST(WindowRun, AScaleTooLargeForTheDesktopIsWarnedOfAndTheLargestThatFitsIsUsed) {
  REQUIRE_TEST_DISPLAY(display);
  const int scale = ScaleForDisplay(*display);
  IntroChild child({{"DISPLAY", *display}, {"ADINTRO_HOST", "window"}, {"ADINTRO_SCALE", "16"}},
                   false);
  const std::optional<unsigned long> window = WaitForWindow(*display, child);
  ASSERT_TRUE(window) << NoWindow(child);
  const auto picture = WaitForPicture(
      *display, *window, scale, std::chrono::seconds(10),
      [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); });
  ASSERT_TRUE(picture) << "the picture never appeared";
  EXPECT_EQ(picture->width, kWidth * scale);
  EXPECT_EQ(picture->height, kHeight * scale);
  kill(child.Pid(), SIGTERM);
  EXPECT_EQ(child.Wait(10), 255);
  const std::string& error = child.Error();
  EXPECT_EQ(error.rfind("adintro: ADINTRO_SCALE=16 is too large for the desktop (", 0), 0u)
      << error;
  EXPECT_EQ(error.substr(error.size() - 10), "; using " + std::to_string(scale) + "\n") << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// A forced window host that can't open a window says why in one line and exits with 1.
TEST(WindowRun, ForcedWindowWithoutADisplayFailsInOneLine) {
  IntroChild child({{"DISPLAY", ":1999"}, {"ADINTRO_HOST", "window"}}, false);
  EXPECT_EQ(child.Wait(20), 1);
  EXPECT_EQ(child.Output(), "");
  const std::string& error = child.Error();
  EXPECT_EQ(error.rfind("adintro: cannot open a window: ", 0), 0u) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_EQ(error.back(), '\n');
}

// An X server of the test's own with `depth` bits per pixel, on the first display number
// from 400 on that is free: other tests and programs may be starting servers meanwhile, so a
// number counts as this one's only once the server there is this one's child.
class OwnXServer {
 public:
  explicit OwnXServer(int depth) {
    for (int n = 400; n < 500 && display_.empty(); ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat info;
      if (stat(lock.c_str(), &info) == 0 || stat(socket.c_str(), &info) == 0) continue;
      const std::string name = ":" + std::to_string(n);
      const std::string screen = "1280x1024x" + std::to_string(depth);
      server_.emplace();
      server_->Start({"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                     Detached());
      const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < deadline && !server_->Wait(0)) {
        if (stat(socket.c_str(), &info) == 0 &&
            ShellOutput("cat " + lock + " 2>/dev/null").find(std::to_string(server_->Pid())) !=
                std::string::npos) {
          display_ = name;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (display_.empty()) Stop();  // lost the number to another server, or too slow
    }
  }
  ~OwnXServer() { Stop(); }
  // The display's name, empty if no server started.
  const std::string& display() const { return display_; }

 private:
  void Stop() {
    if (!server_) return;
    kill(server_->Pid(), SIGTERM);
    server_->Wait();
    server_.reset();
  }

  std::optional<Child> server_;
  std::string display_;
};

// On a 16-bit screen the window takes a visual with 32-bit pixels and shows the picture's
// true colours, as on any other screen.
TEST(WindowRun, OnA16BitScreenTheWindowOpensAndShowsThePicture) {
  const OwnXServer server(16);
  ASSERT_FALSE(server.display().empty()) << "no Xvfb of 16 bits started";
  const std::string& display = server.display();
  XClient x(display);
  ASSERT_TRUE(x.ok()) << "cannot open " << display << " with libX11";
  IntroChild child({{"DISPLAY", display}, {"ADINTRO_SCALE", "1"}}, false);
  const std::optional<unsigned long> window = WaitForWindow(display, child);
  ASSERT_TRUE(window) << NoWindow(child);
  const auto white = WaitForPicture(display, *window, 1, std::chrono::seconds(10),
                                    [](const std::vector<uint32_t>& pc) {
                                      return ColoursIn(pc, 0, kPictureRows).count(0xFFFFFF);
                                    });
  ASSERT_TRUE(white) << "the picture never appeared in white";
  const std::set<uint32_t> colours = ColoursIn(white->pc, 0, kPictureRows);
  EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), IsGrey))
      << ::testing::PrintToString(colours);
  x.Close(*window);
  EXPECT_EQ(child.Wait(10), 255);
  EXPECT_EQ(child.Output(), "");
  EXPECT_EQ(child.Error(), "");
}

// An 8-bit screen has no visual that the window can draw in: one line says so, and then the
// intro plays in the terminal, or, with the window host forced, the program ends with 1.
TEST(WindowRun, OnAn8BitScreenOneLineSaysWhyNoWindowOpens) {
  const OwnXServer server(8);
  ASSERT_FALSE(server.display().empty()) << "no Xvfb of 8 bits started";
  const std::string why =
      "adintro: cannot open a window: the X screen has 8-bit pixels and no TrueColor visual "
      "with 32-bit pixels";
  {
    IntroChild child({{"DISPLAY", server.display()}}, true);
    for (int i = 0; i < 20 && child.Received().empty(); ++i) {
      child.Wait(1);
    }
    EXPECT_NE(child.Received(), "") << "the intro didn't play in the terminal";
    kill(child.Pid(), SIGTERM);
    EXPECT_EQ(child.Wait(10), 255);
    EXPECT_EQ(child.Error(), why + "; playing in the terminal\n");
  }
  {
    IntroChild child({{"DISPLAY", server.display()}, {"ADINTRO_HOST", "window"}}, true);
    EXPECT_EQ(child.Wait(20), 1);
    EXPECT_EQ(child.Error(), why + "\n");
    EXPECT_EQ(child.Received(), "");
  }
}

// Under a window manager that never maps the window, SDL waits for the map inside the
// window's opening, where the intro has not started yet; a stop signal still ends the program
// at once with 255, with no word and the terminal untouched.
TEST(WindowRun, StopSignalsEndTheProgramWith255WhileTheWindowWaitsToBeMapped) {
  const OwnXServer server(24);
  ASSERT_FALSE(server.display().empty()) << "no Xvfb of 24 bits started";
  const std::string& display = server.display();
  XClient window_manager(display);
  ASSERT_TRUE(window_manager.ok()) << "cannot open " << display << " with libX11";
  window_manager.RedirectRootWindow();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    IntroChild child({{"DISPLAY", display}}, true);
    const std::optional<unsigned long> window = WaitForWindow(display, child);
    ASSERT_TRUE(window) << NoWindow(child);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // well inside SDL's wait by now
    ASSERT_FALSE(window_manager.Mapped(*window)) << "the window was mapped after all";
    kill(child.Pid(), signal);
    EXPECT_EQ(child.Wait(10), 255) << strsignal(signal);
    EXPECT_EQ(child.Output(), "") << strsignal(signal);
    EXPECT_EQ(child.Error(), "") << strsignal(signal);
    EXPECT_EQ(child.Received(), "") << strsignal(signal);
  }
}

// An X server that takes the connection and never answers: SDL's start waits for its reply
// for ever. The display number is the first from 500 on whose socket could be bound here.
class SilentXServer {
 public:
  SilentXServer() {
    mkdir("/tmp/.X11-unix", 01777);
    for (int number = 500; number < 600 && display_.empty(); ++number) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
          listen(fd, 4) == 0) {
        fd_ = fd;
        path_ = path;
        display_ = ":" + std::to_string(number);
      } else {
        close(fd);
      }
    }
  }
  ~SilentXServer() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
  }
  const std::string& display() const { return display_; }

 private:
  int fd_ = -1;
  std::string path_, display_;
};

// A stop signal while SDL still waits for the X server at its start ends the program with
// 255 too, not by the signal's default action.
TEST(WindowRun, AStopSignalWhileTheXServerKeepsSilentEndsTheProgramWith255) {
  const SilentXServer server;
  ASSERT_FALSE(server.display().empty()) << "no socket for a silent X server could be bound";
  IntroChild child({{"DISPLAY", server.display()}}, true);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // inside SDL's wait by now
  ASSERT_EQ(child.Wait(0), std::nullopt) << "the program did not wait for the server";
  kill(child.Pid(), SIGTERM);
  EXPECT_EQ(child.Wait(10), 255);
  EXPECT_EQ(child.Output(), "");
  EXPECT_EQ(child.Error(), "");
  EXPECT_EQ(child.Received(), "");
}

// Another client may destroy the window, or have the server close its connection: the program
// then ends as when the window is closed, with 255 and no word, and the terminal untouched.
TEST(WindowRun, AWindowThatAnotherClientDestroysOrKillsEndsTheProgramWith255) {
  REQUIRE_TEST_DISPLAY(display);
  XClient x(*display);
  ASSERT_TRUE(x.ok()) << "cannot open " << *display << " with libX11";
  const std::vector<std::pair<std::string, std::function<void(unsigned long)>>> ways = {
      {"XDestroyWindow", [&](unsigned long window) { x.Destroy(window); }},
      {"xdotool windowkill",
       [&](unsigned long window) {
         ShellOutput("DISPLAY=" + *display + " xdotool windowkill " + std::to_string(window));
       }},
  };
  for (const auto& [name, take_away] : ways) {
    IntroChild child({{"DISPLAY", *display}, {"ADINTRO_HOST", "window"}, {"ADINTRO_SCALE", "1"}},
                     true);
    const std::optional<unsigned long> window = WaitForWindow(*display, child);
    ASSERT_TRUE(window) << NoWindow(child);
    ASSERT_TRUE(WaitForPicture(
        *display, *window, 1, std::chrono::seconds(10),
        [](const std::vector<uint32_t>& pc) { return !ColoursIn(pc, 0, kPictureRows).empty(); }));
    take_away(*window);
    EXPECT_EQ(child.Wait(10), 255) << name;
    EXPECT_EQ(child.Output(), "") << name;
    EXPECT_EQ(child.Error(), "") << name;
    EXPECT_EQ(child.Received(), "") << name;
  }
}

}  // namespace
