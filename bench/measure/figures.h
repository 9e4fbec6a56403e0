// One row of the table of measured figures; a figure a run does not give stays empty.
#pragma once

#include <optional>
#include <string>

struct Figures {
  std::string run;
  std::optional<double> retraces_per_second;
  std::optional<double> frames_per_second;
  std::optional<double> median_bytes, max_bytes;  // per frame
  std::optional<double> cpu_percent;              // of one core
  std::optional<double> first_frame_ms, first_frame_precision_ms;
  std::optional<double> peak_megabytes;  // VmHWM
  std::string note;                      // what went wrong, or a figure that fits no column
};

// Adds `text` to the row's note.
void AddNote(Figures& figures, const std::string& text);

void PrintHeader();
void PrintRow(const Figures& figures);
