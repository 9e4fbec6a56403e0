// adintro-measure: the figures of one run of adintro or adintro-capture as whole processes,
// as one row of a table (bench/measure.sh runs them all).
//
//   adintro-measure header
//   adintro-measure headless CAPTURE RETRACES [--gif FILE | --cast FILE]
//   adintro-measure terminal ADINTRO palette|24-bit SECONDS
//   adintro-measure window ADINTRO DISPLAY SERVER_PID SECONDS
//   adintro-measure dosbox ADINTRO.COM DISPLAY SERVER_PID SECONDS CYCLES SCALER
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dosbox_run.h"
#include "figures.h"
#include "headless_run.h"
#include "terminal_run.h"
#include "window_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string command = args.empty() ? "" : args[0];
  if (command == "header" && args.size() == 1) {
    PrintHeader();
  } else if (command == "headless" && (args.size() == 3 || args.size() == 5)) {
    PrintRow(MeasureHeadless(args[1], std::atoi(args[2].c_str()), {args.begin() + 3, args.end()}));
  } else if (command == "terminal" && args.size() == 4 &&
             (args[2] == "palette" || args[2] == "24-bit")) {
    PrintRow(MeasureTerminal(args[1], args[2] == "palette", std::atof(args[3].c_str())));
  } else if (command == "window" && args.size() == 5) {
    PrintRow(
        MeasureWindow(args[1], args[2], std::atoi(args[3].c_str()), std::atof(args[4].c_str())));
  } else if (command == "dosbox" && args.size() == 7) {
    PrintRow(MeasureDosbox(args[1], args[2], std::atoi(args[3].c_str()), std::atof(args[4].c_str()),
                           args[5], args[6]));
  } else {
    std::fprintf(stderr,
                 "usage: adintro-measure header | headless CAPTURE RETRACES [--gif|--cast FILE] |\n"
                 "       terminal ADINTRO palette|24-bit SECONDS |\n"
                 "       window ADINTRO DISPLAY SERVER_PID SECONDS |\n"
                 "       dosbox ADINTRO.COM DISPLAY SERVER_PID SECONDS CYCLES SCALER\n");
    return 2;
  }
  return 0;
}
