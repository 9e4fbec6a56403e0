#include "span.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/process_use.h"

void MeasureSpan(Figures& figures, pid_t pid, pid_t server, double seconds) {
  const double from = SteadySeconds();
  const int64_t cpu_from = CpuNanoseconds(pid);
  const int64_t server_from = server ? CpuNanoseconds(server) : 0;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double elapsed = SteadySeconds() - from;
  figures.cpu_percent = 100 * double(CpuNanoseconds(pid) - cpu_from) / 1e9 / elapsed;
  figures.peak_megabytes = double(PeakKilobytes(pid)) / 1024;
  if (server) {
    char note[64];
    std::snprintf(note, sizeof note, "X server %.2f %%core",
                  100 * double(CpuNanoseconds(server) - server_from) / 1e9 / elapsed);
    AddNote(figures, note);
  }
}
