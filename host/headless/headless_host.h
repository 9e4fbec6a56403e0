// The headless host: the PC on virtual time, which moves only while the program waits, with
// keystrokes scripted by retrace number. Tests and the capture tool stand on it. Standard
// output and error go to the process's handles, or into strings when captured; standard
// input is redirected only when a script gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/common/ibm_keys.h"
#include "pc/host.h"

class HeadlessHost : public pc::Host {
 public:
  // Ctrl-Break in a script: a stop request, which ends the program at its next service.
  struct CtrlBreak {
    bool operator==(const CtrlBreak&) const = default;
  };
  // A scripted input: a keystroke or Ctrl-Break.
  using Input = std::variant<BiosKeystroke, CtrlBreak>;
  // The input a key name stands for: one printable ASCII character ("M", "m", "x"), a name
  // of NamedKeystroke ("Esc", "Right", "Ctrl-C", ...) or "Ctrl-Break". Empty for any other.
  static std::optional<Input> InputForKeyName(std::string_view name);

  void SetStartTime(pc::TimeOfDay t) { start_time_ = t; }
  // At the start of retrace `retrace`, before the program goes on.
  void AddInput(uint32_t retrace, Input input) { inputs_[retrace].push_back(input); }
  void SetStandardInput(std::string bytes) { stdin_ = std::move(bytes), stdin_redirected_ = true; }
  void CaptureStandardOutput(std::string* out) { stdout_capture_ = out; }
  void CaptureStandardError(std::string* err) { stderr_capture_ = err; }
  // The run ends with exit code 124 at this retrace if it is still going.
  void SetMaxRetraces(uint32_t n) { max_retraces_ = n; }
  // Called at every retrace, after the scripted inputs for it are in.
  void SetRetraceObserver(std::function<void(uint32_t)> observer) {
    observer_ = std::move(observer);
  }
  uint32_t LastRetrace() const { return last_retrace_; }

  uint64_t Now() override { return clock_; }
  void WaitUntil(uint64_t deadline) override;
  void OnRetrace(uint32_t number) override;
  int WriteStandardOutput(const uint8_t* data, size_t size) override;
  int WriteStandardError(const uint8_t* data, size_t size) override;
  bool StandardOutputIsConsole() override { return false; }
  bool StandardInputIsRedirected() override { return stdin_redirected_; }
  int ReadStandardInput() override;
  pc::TimeOfDay LocalTime() override;

 private:
  uint64_t clock_ = 0;
  pc::TimeOfDay start_time_{};
  std::map<uint32_t, std::vector<Input>> inputs_;
  std::string stdin_;
  size_t stdin_pos_ = 0;
  bool stdin_redirected_ = false;
  std::string* stdout_capture_ = nullptr;
  std::string* stderr_capture_ = nullptr;
  uint32_t max_retraces_ = 100000;
  uint32_t last_retrace_ = 0;
  std::function<void(uint32_t)> observer_;
};
