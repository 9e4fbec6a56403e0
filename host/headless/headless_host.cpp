#include "host/headless/headless_host.h"

#include "host/posix/process_host.h"
#include "pc/machine.h"
#include "pc/timeline.h"

void HeadlessHost::WaitUntil(uint64_t deadline) {
  if (deadline > clock_) clock_ = deadline;
}

void HeadlessHost::OnRetrace(uint32_t number) {
  last_retrace_ = number;
  const auto due = inputs_.find(number);
  if (due != inputs_.end()) {
    for (const Input& input : due->second) {
      if (input.key) {
        pc::KeyboardInterrupt(input.key->scan_code, input.key->character);
      } else {
        pc::RequestStop();
      }
    }
  }
  if (observer_) observer_(number);
  if (number >= max_retraces_) pc::RequestStop(124);
}

int HeadlessHost::WriteStandardOutput(const uint8_t* data, size_t size) {
  if (!stdout_capture_) return WriteAll(1, data, size);
  stdout_capture_->append(reinterpret_cast<const char*>(data), size);
  return 0;
}

int HeadlessHost::WriteStandardError(const uint8_t* data, size_t size) {
  if (!stderr_capture_) return WriteAll(2, data, size);
  stderr_capture_->append(reinterpret_cast<const char*>(data), size);
  return 0;
}

int HeadlessHost::ReadStandardInput() {
  if (stdin_pos_ < stdin_.size()) return uint8_t(stdin_[stdin_pos_++]);
  return pc::kEndOfInput;
}

// The start time advanced by the virtual time elapsed, wrapping at midnight.
pc::TimeOfDay HeadlessHost::LocalTime() {
  const uint64_t start =
      ((uint64_t(start_time_.hours) * 60 + start_time_.minutes) * 60 + start_time_.seconds) * 100 +
      start_time_.hundredths;
  const uint64_t elapsed = pc::ClocksToNanoseconds(clock_) / 10'000'000;
  const uint64_t t = (start + elapsed) % (24 * 60 * 60 * 100);
  return {uint8_t(t / 360000), uint8_t(t / 6000 % 60), uint8_t(t / 100 % 60), uint8_t(t % 100)};
}

std::optional<HeadlessHost::Input> HeadlessHost::InputForKeyName(std::string_view name) {
  if (name == "Ctrl-Break") return Input{};
  if (name.size() == 1 && name[0] >= 0x21 && name[0] <= 0x7E) {
    return Input{KeystrokeForCharacter(uint8_t(name[0]))};
  }
  if (const std::optional<BiosKeystroke> key = NamedKeystroke(name)) return Input{key};
  return std::nullopt;
}
