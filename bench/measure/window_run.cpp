#include "window_run.h"

#include <signal.h>

#include <chrono>
#include <thread>

#include "screen_watch.h"
#include "span.h"
#include "tests/support/child.h"
#include "tests/support/process_use.h"

namespace {

constexpr double kFirstFrameTimeout = 10;
constexpr double kSettleDelay = 1.0;  // after the key, before measuring
// Between two looks at the screen, which leave the X server to the program meanwhile.
constexpr double kPollGap = 0.001;

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

Figures MeasureWindow(const std::string& adintro, const std::string& display, pid_t server,
                      double seconds) {
  Figures figures;
  figures.run = "window";
  ScreenWatch screen;
  if (!screen.Open(display, figures.note)) return figures;
  Child program;
  const double start = SteadySeconds();
  program.Start({adintro, "4"}, Detached({{"DISPLAY", display},
                                          {"WAYLAND_DISPLAY", std::nullopt},
                                          {"ADINTRO_HOST", "window"}}));
  const pid_t pid = program.Pid();

  // The picture appeared after the server answered the last dark screen and before it
  // answered the first lit one.
  double dark = start, lit = 0;
  while (lit == 0 && SteadySeconds() - start < kFirstFrameTimeout) {
    const double asked = SteadySeconds();
    if (screen.Lit()) {
      lit = SteadySeconds();
    } else {
      dark = asked;
    }
    Sleep(kPollGap);
  }
  if (lit == 0) {
    AddNote(figures, "no picture within 10 s");
    return figures;
  }
  figures.first_frame_ms = 1000 * ((dark + lit) / 2 - start);
  figures.first_frame_precision_ms = 1000 * (lit - dark) / 2;

  // Any key but Esc and M cuts the fades and lets the animation run.
  Child key;
  key.Start(
      {"xdotool", "search", "--sync", "--name", "^adintro$", "windowfocus", "--sync", "key", "x"},
      Detached({{"DISPLAY", display}}));
  if (key.Wait(5) != 0) AddNote(figures, "xdotool could not press the key");
  Sleep(kSettleDelay);

  MeasureSpan(figures, pid, server, seconds);

  kill(pid, SIGTERM);  // a stop request: the program ends with exit code 255
  const std::optional<int> code = program.Wait(5);
  if (code != 255) AddNote(figures, code ? "exit code " + std::to_string(*code) : "did not end");
  return figures;
}
