#include "figures.h"

#include <cstdio>

namespace {

std::string Format(const std::optional<double>& value, const char* format) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

}  // namespace

void AddNote(Figures& figures, const std::string& text) {
  figures.note += (figures.note.empty() ? "" : "; ") + text;
}

void PrintHeader() {
  std::printf("%-18s %11s %8s %12s %12s %10s %14s %6s\n", "run", "retraces/s", "frames/s",
              "frame B med", "frame B max", "CPU %core", "first frame ms", "VmHWM");
}

void PrintRow(const Figures& f) {
  std::string first_frame = Format(f.first_frame_ms, "%.1f");
  if (f.first_frame_ms && f.first_frame_precision_ms) {
    first_frame += Format(f.first_frame_precision_ms, " +-%.1f");
  }
  std::printf("%-18s %11s %8s %12s %12s %10s %14s %6s%s\n", f.run.c_str(),
              Format(f.retraces_per_second, "%.0f").c_str(),
              Format(f.frames_per_second, "%.1f").c_str(), Format(f.median_bytes, "%.0f").c_str(),
              Format(f.max_bytes, "%.0f").c_str(), Format(f.cpu_percent, "%.2f").c_str(),
              first_frame.c_str(), Format(f.peak_megabytes, "%.1fM").c_str(),
              f.note.empty() ? "" : ("  " + f.note).c_str());
  std::fflush(stdout);
}
