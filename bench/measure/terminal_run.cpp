#include "terminal_run.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/process_use.h"
#include "tests/support/terminal_answers.h"

namespace {

constexpr std::string_view kLastQuery = "\x1b[c";  // device attributes
constexpr std::string_view kViewTaken = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";
constexpr double kFirstFrameTimeout = 5;
constexpr double kKeyDelay = 0.3;     // after the first frame
constexpr double kSettleDelay = 1.0;  // after the key, before recording
// Without synchronized output, a frame is a burst of output this much apart from the next.
constexpr double kBurstGap = 0.004;

struct Chunk {
  double time;  // when it was read
  size_t size;
};

// The frames' sizes: from each frame's opening to its closing bracket, or else each burst of
// output. A frame's burst lasts far less than a frame, so the recording's ends seldom cut one.
std::vector<size_t> FrameSizes(const std::string& recording, const std::vector<Chunk>& chunks,
                               bool bracketed) {
  std::vector<size_t> sizes;
  if (bracketed) {
    for (size_t at = recording.find(kFrameBegin); at != std::string::npos;) {
      const size_t end = recording.find(kFrameEnd, at);
      if (end == std::string::npos) break;
      sizes.push_back(end + kFrameEnd.size() - at);
      at = recording.find(kFrameBegin, end);
    }
    return sizes;
  }
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (i == 0 || chunks[i].time - chunks[i - 1].time > kBurstGap) sizes.push_back(0);
    sizes.back() += chunks[i].size;
  }
  return sizes;
}

}  // namespace

Figures MeasureTerminal(const std::string& adintro, bool palette, double seconds) {
  Figures figures;
  figures.run = palette ? "terminal palette" : "terminal 24-bit";
  ChildOptions options;
  options.terminal = true;
  options.columns = 80;
  options.rows = 30;
  options.environment = {
      {"ADINTRO_HOST", "terminal"},
      {"DISPLAY", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
      {"COLORTERM", palette ? std::nullopt : std::optional<std::string>("truecolor")}};
  Child child;
  const double start = SteadySeconds();
  if (!child.Start({adintro, "4"}, options)) {
    AddNote(figures, "no pseudo-terminal or process");
    return figures;
  }
  const std::string& output = child.Received();

  // Start-up: the queries answered, the first frame, the key.
  bool answered = false;
  double first_frame = 0;
  bool open = true;
  while (open && first_frame == 0 && SteadySeconds() - start < kFirstFrameTimeout) {
    open = child.Read(10);
    if (!answered && output.find(kLastQuery) != std::string::npos) {
      TerminalAnswers terminal;
      terminal.palette = palette;
      child.Write(Answer(output, terminal));
      answered = true;
    }
    const size_t view = output.find(kViewTaken);
    if (view != std::string::npos && output.size() > view + kViewTaken.size()) {
      first_frame = SteadySeconds();
    }
  }
  if (first_frame == 0) {
    AddNote(figures, "no frame within 5 s");
  } else {
    figures.first_frame_ms = 1000 * (first_frame - start);
    while (open && SteadySeconds() < first_frame + kKeyDelay) open = child.Read(10);
    child.Write("x");  // any key but Esc and M cuts the fades and lets the animation run
    const double key = SteadySeconds();
    while (open && SteadySeconds() < key + kSettleDelay) open = child.Read(10);
  }

  // The recording.
  std::vector<Chunk> chunks;
  const size_t recording_from = output.size();
  const double from = SteadySeconds();
  const int64_t cpu_from = CpuNanoseconds(child.Pid());
  while (open && first_frame != 0 && SteadySeconds() < from + seconds) {
    const size_t before = output.size();
    open = child.Read(10);
    if (output.size() > before) chunks.push_back({SteadySeconds(), output.size() - before});
  }
  const double elapsed = SteadySeconds() - from;
  const int64_t cpu = CpuNanoseconds(child.Pid()) - cpu_from;
  figures.peak_megabytes = double(PeakKilobytes(child.Pid())) / 1024;
  const bool ran_through = open;
  const std::string recording = output.substr(recording_from);

  // Esc ends the animation; the host's side closes when the program has ended.
  child.Write("\x1b");
  const std::optional<int> code = child.Wait(5);
  if (first_frame == 0) return figures;
  if (!ran_through) {
    AddNote(figures, "the program ended before the recording did");
    return figures;
  }
  if (code != 0) AddNote(figures, code ? "exit code " + std::to_string(*code) : "did not end");

  std::vector<size_t> sizes = FrameSizes(recording, chunks, palette);
  figures.frames_per_second = double(sizes.size()) / elapsed;
  figures.cpu_percent = 100 * double(cpu) / 1e9 / elapsed;
  if (!sizes.empty()) {
    std::sort(sizes.begin(), sizes.end());
    figures.median_bytes = double(sizes[sizes.size() / 2]);
    figures.max_bytes = double(sizes.back());
  }
  return figures;
}
