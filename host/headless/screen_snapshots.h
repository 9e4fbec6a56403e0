// Outputs of adintro-capture written at one moment: the screen at a retrace or at the end
// of the run as a PNG (--png), the text screen at the end (--text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/headless/run_outputs.h"

class PngSnapshot : public RunOutput {
 public:
  // `retrace`: the one to save; none: the screen when the program ends.
  PngSnapshot(std::optional<uint32_t> retrace, std::string path)
      : RunOutput(std::move(path)), retrace_(retrace) {}

  bool AtRetrace(uint32_t retrace, std::string& error) override;
  bool Finish(uint32_t last_retrace, std::string& error) override;

 private:
  bool Save(std::string& error) const;

  std::optional<uint32_t> retrace_;
};

class TextScreenFile : public RunOutput {
 public:
  explicit TextScreenFile(std::string path) : RunOutput(std::move(path)) {}

  bool AtRetrace(uint32_t /*retrace*/, std::string& /*error*/) override { return true; }
  bool Finish(uint32_t last_retrace, std::string& error) override;
};
