// The window host: the PC's clock on the steady clock, its frames in a desktop window, its
// keyboard from the window's key events. Waiting sleeps to the deadline. At text mode the
// window closes and the text screen goes to the terminal the program was started from.
#include "host/window/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/common/key_feed.h"
#include "host/common/message_quote.h"
#include "host/common/program.h"
#include "host/posix/process_host.h"
#include "host/posix/text_mode_console.h"
#include "host/window/sdl_keyboard.h"
#include "host/window/window_view.h"
#include "host/window/x11_window.h"
#include "pc/machine.h"

namespace {

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t exit_at_once = 0;

void NoteStopSignal(int) {
  if (exit_at_once) _exit(255);  // the exit code of a stop request
  stop_signal = 1;
}

// SIGINT, SIGTERM and SIGHUP. Until the window is open they end the process at once: SDL may
// be waiting in a loop of its own (for an X server that is slow to answer, for a window manager
// to map the window, which a busy one does late and some never do), where no stop request
// could reach the PC, and nothing has been shown or changed yet that would need putting back.
// From then on they become a stop request while the intro runs.
class StopSignals {
 public:
  StopSignals() {
    exit_at_once = 1;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  ~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  void WindowOpen() { exit_at_once = 0; }

 private:
  static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[3];
};

class WindowHost : public ProcessHost {
 public:
  WindowHost(std::unique_ptr<WindowView> view, const X11WindowWatch& x11, int tty_fd)
      : view_(std::move(view)), x11_(x11), console_(tty_fd) {}

  void OnRetrace(uint32_t) override {
    HandleEvents();
    if (view_) view_->Show(pc::Display());
  }
  void OnVideoModeSet() override {
    if (pc::Display().mode != pc::VideoMode::kText03h) return;
    view_.reset();
    console_.Begin();
  }
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    console_.Flush();
    return ProcessHost::WriteStandardOutput(data, size);
  }
  int WriteStandardError(const uint8_t* data, size_t size) override {
    console_.Flush();
    return ProcessHost::WriteStandardError(data, size);
  }
  // The program has ended: the rest of its text screen goes out.
  void Finish() { console_.Flush(); }

 protected:
  void Sleep(uint64_t deadline) override;
  bool OnWakeUp(uint64_t) override {
    TakeStopSignal();
    return true;
  }

 private:
  // Reads the window's events once and handles every one that came.
  void HandleEvents();
  void HandleEvent(const SDL_Event& event);
  void Apply(const KeyInput& input);
  void TakeStopSignal();

  std::unique_ptr<WindowView> view_;
  const X11WindowWatch& x11_;
  TextModeConsole console_;
  KeyTranslator keys_;
  KeyFeed fed_keys_;  // a second Ctrl-C soon after the first stops the program
};

void SleepNanoseconds(int64_t ns) {
  const timespec t{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  nanosleep(&t, nullptr);
}

// Sleeps to the deadline. The events are read at each retrace, before the frame is shown: the
// PC never waits past its next retrace, so a key reaches it within a frame, as often as the
// intro looks for one, and the X connection is read once a frame. SDL's own wait is not used:
// while it waits, each event that arrives makes SDL post a wake-up message to the window over
// a second X connection, and when the window is closed right after a key (as at the end of the
// intro) that message can reach the X server after the window is gone; the X error that
// follows ends the program.
void WindowHost::Sleep(uint64_t deadline) {
  const int64_t ns = NanosecondsUntil(deadline);
  if (ns > 0) SleepNanoseconds(ns);
}

void WindowHost::TakeStopSignal() {
  if (!stop_signal) return;
  stop_signal = 0;
  pc::RequestStop();
}

// One read of the X connection (SDL_PumpEvents), then the events it queued, taken without
// reading again (SDL_PollEvent would read for each).
void WindowHost::HandleEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(event);
  }
  Apply(keys_.EndOfEvents());
  TakeStopSignal();
  // A window that another client took away ends the program as closing it does.
  if (x11_.WindowLost()) pc::RequestStop();
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      pc::RequestStop();
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        pc::RequestStop();
      } else if (view_ && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        view_->MarkStale();
      }
      return;
    case SDL_KEYDOWN:
      Apply(keys_.KeyDown(event.key.keysym, event.key.repeat));
      return;
    case SDL_TEXTINPUT:
      Apply(keys_.TextInput(event.text.text));
      return;
    default:
      return;
  }
}

void WindowHost::Apply(const KeyInput& input) {
  for (const BiosKeystroke& k : input.keystrokes) fed_keys_.Press(k, ClockNanoseconds());
  if (input.ctrl_break) pc::PressCtrlBreak();
  if (input.toggle_fullscreen && view_) view_->ToggleFullscreen();
}

// SDL's video drivers for the desktops that DISPLAY and WAYLAND_DISPLAY name, in SDL's own
// order of preference; returns a note of them for messages, " (DISPLAY=:0)".
std::string DesktopDrivers(std::string& drivers) {
  std::string note;
  for (const auto& [variable, driver] :
       {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    drivers += (drivers.empty() ? "" : ",") + std::string(driver);
    note += (note.empty() ? " (" : ", ") + std::string(variable) + "=" + QuoteForMessage(value);
  }
  return note.empty() ? note : note + ")";
}

}  // namespace

int FitScale(int scale, int width, int height, std::string& warning) {
  const int fits = std::max(1, std::min(width / pc::kScreenWidth, height / pc::kScreenHeight));
  if (scale <= fits) return scale;
  warning = "ADINTRO_SCALE=" + std::to_string(scale) + " is too large for the desktop (" +
            std::to_string(width) + " x " + std::to_string(height) + "); using " +
            std::to_string(fits);
  return fits;
}

// SDL_Init starts D-Bus, whose global locks stay allocated until the process ends (only the
// application could call dbus_shutdown, and only if no library still used D-Bus). This tells
// LeakSanitizer, in sanitizer builds, that they are no leak of ours, and to keep quiet about
// it on standard error.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

std::optional<int> RunInWindow(const std::string& command_line, uint32_t end_after_seconds,
                               std::string& error) {
  std::string warning;
  WindowSettings settings = ReadWindowSettings(warning);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string desktop;
  if (!std::getenv("SDL_VIDEODRIVER")) {
    // Only the desktop the environment names: SDL would otherwise fall back to drivers that
    // show nothing (offscreen) or take over the console.
    std::string drivers;
    desktop = DesktopDrivers(drivers);
    if (drivers.empty()) {
      error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
      return std::nullopt;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // Caught before SDL reaches for the desktop: a stop signal while SDL waits for the X server
  // or for the window to be mapped, or that comes as soon as the window is there (from a
  // window manager, a script that waited for it), finds the handler in place.
  StopSignals signals;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = QuoteForMessage(SDL_GetError()) + desktop;
    SDL_Quit();
    return std::nullopt;
  }
  // On X11 the window's surface goes to the server as shared-memory images of the rows that
  // changed. SDL's default puts the surface into a texture of a 3D renderer and redraws the
  // whole window with it every frame, which takes most of a core where that renderer runs on
  // the CPU (a virtual desktop, a machine without a GPU). The environment can still ask for it
  // (SDL_FRAMEBUFFER_ACCELERATION=1).
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  if (SDL_Rect usable; settings.scale > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    settings.scale = FitScale(settings.scale, usable.w, usable.h, warning);
  }
  std::unique_ptr<WindowView> view;
  if (ChooseWindowVisual(error)) view = WindowView::Open(settings, error);
  if (!view) {
    SDL_Quit();
    return std::nullopt;
  }
  signals.WindowOpen();
  if (!warning.empty()) std::fprintf(stderr, "adintro: %s\n", warning.c_str());
  SDL_StartTextInput();
  const int tty_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int exit_code;
  {
    const X11WindowWatch x11(view->window());  // ends after the window
    WindowHost host(std::move(view), x11, tty_fd);
    exit_code = RunIntro(host, command_line, end_after_seconds);
    host.Finish();
    if (x11.ConnectionLost()) {
      // SDL would wait forever for a server that is gone to take the window down.
      std::fflush(nullptr);
      _exit(exit_code);
    }
  }
  if (tty_fd >= 0) close(tty_fd);
  SDL_Quit();
  return exit_code;
}
