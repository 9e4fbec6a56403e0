// The command line of adintro-capture.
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

  // An animated GIF of retraces from, from + every, from + 2 * every, ... up to `to`.
  struct Recording {
    std::string path;
    uint32_t from = 1;
    uint32_t to = UINT32_MAX;  // until the run ends
    uint32_t every = 2;
    bool Records(uint32_t retrace) const {
      return retrace >= from && retrace <= to && (retrace - from) % every == 0;
    }
  };

  std::optional<pc::TimeOfDay> time;
  std::vector<ScriptedInput> inputs;
  std::vector<Snapshot> pngs;
  std::optional<Recording> gif;
  std::string text_path;
  std::optional<std::string> stdin_path;
  uint32_t max_retraces = 100000;
  std::vector<std::string> intro_arguments;
};

// Returns false with a one-line reason in `error` for a bad command line.
bool ParseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options,
                         std::string& error);
