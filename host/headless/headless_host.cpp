#include "host/headless/headless_host.h"

#include "host/common/time_of_day.h"
#include "host/posix/process_host.h"
#include "pc/machine.h"

void HeadlessHost::WaitUntil(uint64_t deadline) {
  if (deadline > clock_) clock_ = deadline;
}

void HeadlessHost::OnRetrace(uint32_t number) {
  last_retrace_ = number;
  const auto due = inputs_.find(number);
  if (due != inputs_.end()) {
    for (const Input& input : due->second) {
      if (const BiosKeystroke* key = std::get_if<BiosKeystroke>(&input)) {
        pc::KeyboardInterrupt(key->scan_code, key->character);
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

pc::TimeOfDay HeadlessHost::LocalTime() {
  return TimeOfDayAfter(start_time_, clock_);
}

std::optional<HeadlessHost::Input> HeadlessHost::InputForKeyName(std::string_view name) {
  if (name == "Ctrl-Break") return CtrlBreak{};
  if (name.size() == 1 && name[0] >= 0x21 && name[0] <= 0x7E) {
    return KeystrokeForCharacter(uint8_t(name[0]));
  }
  if (const std::optional<BiosKeystroke> key = NamedKeystroke(name)) return *key;
  return std::nullopt;
}
