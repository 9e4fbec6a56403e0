#include "dosbox_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "span.h"
#include "tests/support/dosbox_run.h"

namespace {

constexpr double kSettleDelay = 1.0;  // after the key, before measuring

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

Figures MeasureDosbox(const std::string& program, const std::string& display, pid_t server,
                      double seconds, const std::string& cycles, const std::string& scaler) {
  Figures figures;
  figures.run = "DOSBox " + cycles;
  if (std::string error; !DosboxRun::Available(error)) {
    AddNote(figures, error);
    return figures;
  }
  const char* tmp = std::getenv("TMPDIR");
  DosboxOptions options;
  options.display = display;
  options.folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/adintro-measure-dosbox-" +
                   std::to_string(getpid());
  options.program = program;
  options.command_tail = "4";
  options.cycles = cycles;
  options.extra_config = "[render]\nscaler=" + scaler + "\n";
  DosboxRun run(options);
  if (!run.Started() || !run.WaitForProgram()) {
    AddNote(figures, "DOSBox did not start ADINTRO.COM");
    return figures;
  }
  const bool doubled = scaler.starts_with("normal2x");
  if (!run.WaitForWindowSize(doubled ? 1280 : 640, doubled ? 960 : 480, 10)) {
    AddNote(figures, "the window is not the size the scaler gives");
  }
  // Any key but Esc and M cuts the fades and lets the animation run.
  run.Key("x");
  Sleep(kSettleDelay);

  MeasureSpan(figures, run.Pid(), server, seconds);

  run.Key("Escape");
  const std::optional<int> code = run.WaitForExitCode(10);
  if (code != 0) AddNote(figures, code ? "exit code " + std::to_string(*code) : "did not end");
  if (!run.Finish(10)) AddNote(figures, "DOSBox did not end");
  std::filesystem::remove_all(options.folder);
  return figures;
}
