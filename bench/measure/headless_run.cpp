#include "headless_run.h"

#include <sys/resource.h>

#include "tests/support/child.h"
#include "tests/support/process_use.h"

Figures MeasureHeadless(const std::string& capture, int retraces,
                        const std::vector<std::string>& recording) {
  std::vector<std::string> argv = {capture, "--time", "12:00:00.00", "--max-retraces",
                                   std::to_string(retraces)};
  argv.insert(argv.end(), recording.begin(), recording.end());
  argv.insert(argv.end(), {"--", "4"});

  Figures figures;
  figures.run = recording.empty() ? "headless" : "headless " + recording[0];
  Child capture_run;
  const double start = SteadySeconds();
  capture_run.Start(argv, Detached());
  rusage usage{};
  const int code = *capture_run.Wait(kForever, &usage);
  const double elapsed = SteadySeconds() - start;

  figures.retraces_per_second = retraces / elapsed;
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  figures.cpu_percent = 100 * cpu / elapsed;
  figures.peak_megabytes = double(usage.ru_maxrss) / 1024;  // kilobytes, as VmHWM
  if (code != 124) {
    AddNote(figures, "exit code " + std::to_string(code) + ", expected 124");
  }
  return figures;
}
