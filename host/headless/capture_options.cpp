#include "host/headless/capture_options.h"

#include <charconv>

namespace {

bool ParseNumber(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseRetrace(std::string_view text, uint32_t& value) {
  return ParseNumber(text, value) && value >= 1;
}

// HH:MM:SS.CC
bool ParseTime(std::string_view text, pc::TimeOfDay& t) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  uint32_t h, m, s, c;
  if (!ParseNumber(text.substr(0, 2), h) || !ParseNumber(text.substr(3, 2), m) ||
      !ParseNumber(text.substr(6, 2), s) || !ParseNumber(text.substr(9, 2), c)) {
    return false;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  t = {uint8_t(h), uint8_t(m), uint8_t(s), uint8_t(c)};
  return true;
}

// Splits "N:REST" at the first colon.
bool SplitAtColon(std::string_view text, std::string_view& left, std::string_view& right) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  left = text.substr(0, colon);
  right = text.substr(colon + 1);
  return true;
}

}  // namespace

bool ParseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options,
                         std::string& error) {
  CaptureOptions::Recording recording;
  std::string recording_option;  // the last of --from, --to and --every given
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--") {
      options.intro_arguments.assign(args.begin() + long(i) + 1, args.end());
      break;
    }
    const bool takes_value = option == "--time" || option == "--key" || option == "--png" ||
                             option == "--gif" || option == "--from" || option == "--to" ||
                             option == "--every" || option == "--text" || option == "--stdin" ||
                             option == "--max-retraces";
    if (!takes_value) {
      error = "unknown option " + option;
      return false;
    }
    if (i + 1 == args.size()) {
      error = option + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    std::string_view left, right;
    if (option == "--time") {
      pc::TimeOfDay t;
      if (!ParseTime(value, t)) {
        error = "--time wants HH:MM:SS.CC, not " + value;
        return false;
      }
      options.time = t;
    } else if (option == "--key") {
      CaptureOptions::ScriptedInput scripted;
      std::optional<HeadlessHost::Input> input;
      if (SplitAtColon(value, left, right)) input = HeadlessHost::InputForKeyName(right);
      if (!input || !ParseRetrace(left, scripted.retrace)) {
        error = "--key wants RETRACE:KEY with a known key, not " + value;
        return false;
      }
      scripted.input = *input;
      options.inputs.push_back(scripted);
    } else if (option == "--png") {
      CaptureOptions::Snapshot snapshot;
      uint32_t retrace;
      if (!SplitAtColon(value, left, right) || right.empty()) {
        error = "--png wants RETRACE:FILE or end:FILE, not " + value;
        return false;
      }
      if (left != "end") {
        if (!ParseRetrace(left, retrace)) {
          error = "--png wants RETRACE:FILE or end:FILE, not " + value;
          return false;
        }
        snapshot.retrace = retrace;
      }
      snapshot.path = std::string(right);
      options.pngs.push_back(snapshot);
    } else if (option == "--gif") {
      if (value.empty()) {
        error = "--gif wants a file name";
        return false;
      }
      recording.path = value;
    } else if (option == "--from" || option == "--to" || option == "--every") {
      uint32_t& field = option == "--from" ? recording.from
                        : option == "--to" ? recording.to
                                           : recording.every;
      if (!ParseRetrace(value, field)) {
        error = option + " wants a number of at least 1, not " + value;
        return false;
      }
      recording_option = option;
    } else if (option == "--text") {
      options.text_path = value;
    } else if (option == "--stdin") {
      options.stdin_path = value;
    } else if (!ParseRetrace(value, options.max_retraces)) {
      error = "--max-retraces wants a number of at least 1, not " + value;
      return false;
    }
  }
  if (recording.path.empty()) {
    if (recording_option.empty()) return true;
    error = recording_option + " needs --gif FILE";
    return false;
  }
  if (recording.to < recording.from) {
    error = "--to " + std::to_string(recording.to) + " comes before --from " +
            std::to_string(recording.from);
    return false;
  }
  options.gif = recording;
  return true;
}
