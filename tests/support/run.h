// Whole runs of the intro in this process on the headless host, for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/host.h"

struct RunScript {
  std::string command_line;
  pc::TimeOfDay time{12, 34, 56, 78};
  // Keys by retrace number, named as adintro-capture's --key takes them ("M", "Esc",
  // "Right", "Ctrl-C", "Ctrl-Break", ...).
  std::vector<std::pair<uint32_t, std::string>> keys;
  std::optional<std::string> standard_input;  // redirected input when given
  uint32_t max_retraces = 100000;
  // Seconds after which the PC gets an Esc (EndingHost); 0: never.
  uint32_t end_after = 0;
  // The pixel clocks the host tells the EndingHost it held the PC's clock still before the
  // run (ClockHolds), as a terminal too small at the start does.
  uint64_t held_clocks = 0;
  // Called at every retrace after the keys for it are in; pc::Display() shows the frame.
  std::function<void(uint32_t)> at_retrace;
};

struct RunResult {
  int exit_code = -1;
  std::string standard_output, standard_error;
  uint32_t last_retrace = 0;
  uint64_t hold_limit = 0;  // what the EndingHost limited holds to
};

RunResult RunHeadless(const RunScript& script);

// The credits line and its line end, as standard output gets them.
inline const std::string kClosingText = "\r\nCoded by : Riri, Rezovudav\r\n";
