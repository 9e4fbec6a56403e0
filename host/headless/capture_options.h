// The command line of adintro-capture. One table of the options drives both the parsing and
// the text of --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/host.h"

struct CaptureOptions {
  struct ScriptedInput {
    uint32_t retrace;
    HeadlessHost::Input input;
  };
  struct Snapshot {
    std::optional<uint32_t> retrace;  // empty: when the program ends
    std::string path;
  };

  // A recording of retraces from, from + every, from + 2 * every, ... up to `to`: an
  // animated GIF, or a video (of every retrace).
  struct Recording {
    std::string path;
    uint32_t from = 1;
    uint32_t to = UINT32_MAX;  // until the run ends
    uint32_t every = 2;
    // Nothing bounded the run, so the recording took the default length.
    bool default_length = false;
    bool Records(uint32_t retrace) const {
      return retrace >= from && retrace <= to && (retrace - from) % every == 0;
    }
  };

  // An asciicast of what the terminal host sends a terminal of `columns` x `rows` cells.
  struct Cast {
    std::string path;
    int columns = 80, rows = 30;
    // Nothing bounds the run, so the cast takes its default length up to this retrace (the
    // run then ends at `end_at`); 0: the run ends by itself.
    uint32_t end_retrace = 0;
  };

  enum class Action { kRun, kHelp, kVersion };

  Action action = Action::kRun;
  std::optional<pc::TimeOfDay> time;
  std::vector<ScriptedInput> inputs;
  std::vector<Snapshot> pngs;
  std::optional<Recording> gif;
  std::optional<Recording> video;  // the file's name ends in a VideoFormat's
  std::optional<Cast> cast;
  // The retrace at which every output asked for is complete when the recordings take their
  // default length: the tool ends the run there, and the intro's exit code is 0.
  std::optional<uint32_t> end_at;
  std::string text_path;
  std::optional<std::string> stdin_path;
  uint32_t max_retraces = 100000;
  std::vector<std::string> intro_arguments;
};

// Without --to, --max-retraces or a key that ends the intro, --gif and --video record the first
// 20 s of the animation: 1200 retraces from the first animation frame of a run without keys,
// and --cast records up to the end of them.
constexpr uint32_t kDefaultRecordingFrom = 757;
constexpr uint32_t kDefaultRecordingRetraces = 1200;

// Returns false with a one-line reason in `error` for a bad command line. --help or
// --version stops the parsing and sets `action`.
bool ParseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options,
                         std::string& error);

// The text of --help: the usage, every option of the table, the exit codes.
std::string CaptureHelpText();
// The names of the options in the table, "--time", "--key", ...
std::vector<std::string> CaptureOptionNames();
