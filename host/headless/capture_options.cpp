#include "host/headless/capture_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <variant>

#include "host/common/message_quote.h"
#include "host/headless/video_writer.h"
#include "host/terminal/terminal_view.h"
#include "pc/machine.h"

namespace {

// What the options given so far have set, beside the options themselves.
struct Parsing {
  explicit Parsing(CaptureOptions& o) : options(o) {}
  CaptureOptions& options;
  CaptureOptions::Recording recording;
  std::string gif_path, video_path;
  std::string recording_option;  // the last of --from, --to and --every given
  bool from_given = false, to_given = false, every_given = false, max_given = false;
  CaptureOptions::Cast cast;
  bool cast_size_given = false;
};

// Each returns false, with why the value is wrong in `error`.
using Apply = bool (*)(std::string_view value, Parsing& parsing, std::string& error);

struct OptionSpec {
  std::string_view name;
  std::string_view value;  // as --help shows it; empty for an option without a value
  std::string_view help;
  Apply apply;
};

// A whole number of 1 or more, at most 2^32 - 1; `what` names it in the reason.
bool ParseCount(std::string_view text, const char* what, uint32_t& value, std::string& error) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    error = std::string(what) + " must be a whole number of 1 or more";
    return false;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) {
    error = std::string(what) + " must be at most 4294967295";
    return false;
  }
  if (value == 0) {
    error = std::string(what) + " must be 1 or more";
    return false;
  }
  return true;
}

// Splits "LEFT:RIGHT" at the first colon.
bool SplitAtColon(std::string_view text, std::string_view& left, std::string_view& right) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  left = text.substr(0, colon);
  right = text.substr(colon + 1);
  return true;
}

bool ApplyTime(std::string_view text, Parsing& parsing, std::string& error) {
  const auto two_digits = [&](size_t at, uint32_t limit, uint8_t& field) {
    const uint32_t tens = uint32_t(text[at] - '0'), ones = uint32_t(text[at + 1] - '0');
    if (tens > 9 || ones > 9) return false;
    field = uint8_t(tens * 10 + ones);
    return field <= limit;
  };
  pc::TimeOfDay t;
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.' ||
      !two_digits(9, 99, t.hundredths)) {
    error = "expected HH:MM:SS.CC, a time of day such as 12:00:00.00";
    return false;
  }
  if (!two_digits(0, 23, t.hours)) {
    error = "the hours must be 00 to 23";
    return false;
  }
  if (!two_digits(3, 59, t.minutes)) {
    error = "the minutes must be 00 to 59";
    return false;
  }
  if (!two_digits(6, 59, t.seconds)) {
    error = "the seconds must be 00 to 59";
    return false;
  }
  parsing.options.time = t;
  return true;
}

bool ApplyKey(std::string_view value, Parsing& parsing, std::string& error) {
  std::string_view retrace, name;
  if (!SplitAtColon(value, retrace, name)) {
    error = "expected RETRACE:KEY, such as 900:Esc";
    return false;
  }
  CaptureOptions::ScriptedInput scripted;
  if (!ParseCount(retrace, "the retrace", scripted.retrace, error)) return false;
  if (name.empty()) {
    error = "the key is missing after the colon";
    return false;
  }
  const std::optional<HeadlessHost::Input> input = HeadlessHost::InputForKeyName(name);
  if (!input) {
    error =
        "the key is neither one printable character nor a name such as Esc, Right, F1 or "
        "Ctrl-C (see --help)";
    return false;
  }
  scripted.input = *input;
  parsing.options.inputs.push_back(scripted);
  return true;
}

bool ApplyPng(std::string_view value, Parsing& parsing, std::string& error) {
  std::string_view when, path;
  if (!SplitAtColon(value, when, path)) {
    error = "expected RETRACE:FILE or end:FILE";
    return false;
  }
  CaptureOptions::Snapshot snapshot;
  if (when != "end") {
    uint32_t retrace;
    if (!ParseCount(when, "the retrace", retrace, error)) {
      error += " (or end)";
      return false;
    }
    snapshot.retrace = retrace;
  }
  if (path.empty()) {
    error = "the file name is missing after the colon";
    return false;
  }
  snapshot.path = std::string(path);
  parsing.options.pngs.push_back(snapshot);
  return true;
}

// A file name, which can't be empty.
bool TakeFileName(std::string_view value, std::string& path, std::string& error) {
  if (value.empty()) {
    error = "the file name is empty";
    return false;
  }
  path = std::string(value);
  return true;
}

bool ApplyGif(std::string_view value, Parsing& parsing, std::string& error) {
  return TakeFileName(value, parsing.gif_path, error);
}

bool ApplyVideo(std::string_view value, Parsing& parsing, std::string& error) {
  if (!VideoFormatOf(value)) {
    error = "the file name must end in .mp4 (H.264), .webm (VP9) or .mkv (FFV1, lossless)";
    return false;
  }
  return TakeFileName(value, parsing.video_path, error);
}

bool ApplyFrom(std::string_view value, Parsing& parsing, std::string& error) {
  parsing.from_given = true;
  parsing.recording_option = "--from";
  return ParseCount(value, "the retrace", parsing.recording.from, error);
}

bool ApplyTo(std::string_view value, Parsing& parsing, std::string& error) {
  parsing.to_given = true;
  parsing.recording_option = "--to";
  return ParseCount(value, "the retrace", parsing.recording.to, error);
}

bool ApplyEvery(std::string_view value, Parsing& parsing, std::string& error) {
  parsing.every_given = true;
  parsing.recording_option = "--every";
  return ParseCount(value, "the step", parsing.recording.every, error);
}

bool ApplyCast(std::string_view value, Parsing& parsing, std::string& error) {
  return TakeFileName(value, parsing.cast.path, error);
}

// COLSxROWS: a terminal's size, large enough for the grid and at most what a terminal's size
// can say (16 bits each).
bool ApplyCastSize(std::string_view value, Parsing& parsing, std::string& error) {
  parsing.cast_size_given = true;
  const auto whole = [](std::string_view text, uint32_t& n) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    if (std::from_chars(text.data(), text.data() + text.size(), n).ec != std::errc()) {
      n = UINT32_MAX;  // too many digits: too large
    }
    return true;
  };
  const size_t x = value.find('x');
  uint32_t columns, rows;
  if (x == std::string_view::npos || !whole(value.substr(0, x), columns) ||
      !whole(value.substr(x + 1), rows)) {
    error = "expected COLSxROWS, such as 100x40";
    return false;
  }
  if (columns < uint32_t(pc::kTextColumns) || rows < uint32_t(kFewestTerminalRows)) {
    error = "the terminal must be at least 80x24, the picture and a strip of dots below it";
    return false;
  }
  if (columns > 65535 || rows > 65535) {
    error = "a terminal is at most 65535x65535";
    return false;
  }
  parsing.cast.columns = int(columns);
  parsing.cast.rows = int(rows);
  return true;
}

bool ApplyText(std::string_view value, Parsing& parsing, std::string& error) {
  return TakeFileName(value, parsing.options.text_path, error);
}

bool ApplyStdin(std::string_view value, Parsing& parsing, std::string& error) {
  return TakeFileName(value, parsing.options.stdin_path.emplace(), error);
}

bool ApplyMaxRetraces(std::string_view value, Parsing& parsing, std::string& error) {
  parsing.max_given = true;
  return ParseCount(value, "the limit", parsing.options.max_retraces, error);
}

bool ApplyHelp(std::string_view, Parsing& parsing, std::string& /*error*/) {
  parsing.options.action = CaptureOptions::Action::kHelp;
  return true;
}

bool ApplyVersion(std::string_view, Parsing& parsing, std::string& /*error*/) {
  parsing.options.action = CaptureOptions::Action::kVersion;
  return true;
}

constexpr OptionSpec kOptions[] = {
    {"--time", "HH:MM:SS.CC",
     "the time of day at the start (default: now); it seeds the random choices", ApplyTime},
    {"--key", "N:KEY",
     "at the start of retrace N, KEY enters the keyboard buffer; repeatable. KEY is one printable "
     "character (M, m, x, ...) or one of Esc, Enter, Space, Backspace, Tab, Up, Down, Left, "
     "Right, Home, End, PgUp, PgDn, Ins, Del, F1 to F10, Ctrl-A to Ctrl-Z, Ctrl-Break (a stop "
     "request)",
     ApplyKey},
    {"--png", "N:FILE",
     "the screen at retrace N as a 640 x 480 PNG; repeatable. With end:FILE, the screen when the "
     "program ends (text mode: 640 x 400)",
     ApplyPng},
    {"--text", "FILE", "the text screen when the program ends: 25 lines of 80 characters, UTF-8",
     ApplyText},
    {"--stdin", "FILE", "the intro's standard input, read from FILE as the intro reads it",
     ApplyStdin},
    {"--max-retraces", "N",
     "end a run still going at retrace N with exit code 124 (default 100000)", ApplyMaxRetraces},
    {"--gif", "FILE",
     "record the mode 12h screen as an animated GIF that loops forever; the recording stops when "
     "the program switches to text mode. Without --to, --max-retraces or a key that ends the "
     "intro it records retraces 757 to 1956, the first 20 s of the animation, and the run ends "
     "there (or at a later --png retrace) with exit code 0",
     ApplyGif},
    {"--video", "FILE",
     "record the mode 12h screen as a video of every retrace at 59.94 frames a second, from and "
     "to the same retraces as --gif. The name's ending chooses the format: .mp4 (H.264, each "
     "pixel 2 x 2, for the web and phones), .webm (VP9, 2 x 2) or .mkv (FFV1, lossless, each "
     "frame equal to the PNG of its retrace). Frame N is at N x 1001/60000 s: exactly in .mp4, "
     "to the nearest millisecond in .webm and .mkv (Matroska keeps whole milliseconds). An "
     ".mp4 seeks back in its file, so a FIFO or a terminal is refused for it",
     ApplyVideo},
    {"--from", "N", "record from retrace N (default 1, or 757 as above)", ApplyFrom},
    {"--to", "M", "record up to retrace M (default: the whole run, or 1200 retraces as above)",
     ApplyTo},
    {"--every", "K",
     "record every Kth retrace in the GIF (default 2). A GIF counts in hundredths of a second, so "
     "the delays are rounded to keep the clip's length true: 3, 3, 4, 3, 3, 4, ... for every "
     "second retrace",
     ApplyEvery},
    {"--cast", "FILE",
     "record what the terminal host sends a terminal as an asciicast (version 2): one event per "
     "retrace that sends anything, at N / 59.94 s, from the first picture to the closing text "
     "screen, the colours in 24 bits. Without --to, --max-retraces or a key that ends the intro, "
     "the run ends at retrace 1956, the first 20 s of the animation, with exit code 0",
     ApplyCast},
    {"--cast-size", "COLSxROWS",
     "the size of the cast's terminal (default 80x30, at least 80x24: on fewer than 30 rows the "
     "dots below the picture are drawn smaller, as the terminal host draws them); the grid is "
     "centred in it",
     ApplyCastSize},
    {"--help", "", "show this help and exit", ApplyHelp},
    {"--version", "", "show the version and exit", ApplyVersion},
};

// The value as a message shows it: quoted, and '' when empty.
std::string ShownValue(std::string_view value) {
  return value.empty() ? "''" : QuoteForMessage(value);
}

// True when the scripted keys end the intro by themselves: an Esc, a Ctrl-Break, or the
// credits key M followed by any other key. The intro reads the keystrokes as DOS hands them
// out: a key without a character as 0 and then its scan code, so the Right arrow gives M.
bool ScriptEndsIntro(std::vector<CaptureOptions::ScriptedInput> inputs) {
  std::stable_sort(inputs.begin(), inputs.end(),
                   [](const auto& a, const auto& b) { return a.retrace < b.retrace; });
  bool credits = false;
  for (const CaptureOptions::ScriptedInput& scripted : inputs) {
    const BiosKeystroke* pressed = std::get_if<BiosKeystroke>(&scripted.input);
    if (!pressed) return true;  // Ctrl-Break
    const BiosKeystroke key = *pressed;
    const uint8_t last_code = key.character != 0 ? key.character : key.scan_code;
    if (credits || key.character == 27) return true;
    credits = last_code == 'M';
  }
  return false;
}

bool Finish(Parsing& parsing, std::string& error) {
  CaptureOptions& options = parsing.options;
  const bool unbounded =
      !parsing.to_given && !parsing.max_given && !ScriptEndsIntro(options.inputs);
  if (!parsing.cast.path.empty()) {
    if (unbounded) parsing.cast.end_retrace = kDefaultRecordingFrom + kDefaultRecordingRetraces - 1;
    options.cast = parsing.cast;
  } else if (parsing.cast_size_given) {
    error = "--cast-size needs --cast FILE";
    return false;
  }
  CaptureOptions::Recording& recording = parsing.recording;
  if (parsing.every_given && parsing.gif_path.empty()) {
    error = "--every needs --gif FILE";
    return false;
  }
  const bool recorded = !parsing.gif_path.empty() || !parsing.video_path.empty();
  if (!recorded && !parsing.recording_option.empty()) {
    error = parsing.recording_option + " needs --gif FILE or --video FILE";
    return false;
  }
  if (recorded) {
    if (unbounded) {
      if (!parsing.from_given) recording.from = kDefaultRecordingFrom;
      recording.to = recording.from + (kDefaultRecordingRetraces - 1);
      if (recording.to < recording.from) recording.to = UINT32_MAX;  // from is near the end
      recording.default_length = true;
    }
    if (recording.to < recording.from) {
      error = "--to " + std::to_string(recording.to) + " comes before --from " +
              std::to_string(recording.from);
      return false;
    }
    if (!parsing.gif_path.empty()) {
      options.gif = recording;
      options.gif->path = parsing.gif_path;
    }
    if (!parsing.video_path.empty()) {
      options.video = recording;
      options.video->path = parsing.video_path;
      options.video->every = 1;
    }
  }
  // Recordings of the default length end the run once all of them and every --png N are
  // complete; one that starts too near the end to have an end leaves the run to end by itself.
  if (!unbounded || (recorded && recording.to == UINT32_MAX)) return true;
  uint32_t end = recorded ? recording.to : 0;
  if (options.cast) end = std::max(end, options.cast->end_retrace);
  if (end == 0) return true;
  for (const CaptureOptions::Snapshot& png : options.pngs) {
    if (png.retrace) end = std::max(end, *png.retrace);
  }
  options.end_at = end;
  return true;
}

// `text` broken into lines of at most `width` characters, each after `indent` blanks.
std::string Wrap(std::string_view text, size_t indent, size_t width) {
  std::string out, line;
  while (!text.empty()) {
    const size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    text = end == std::string_view::npos ? "" : text.substr(end + 1);
  }
  return out + std::string(indent, ' ') + line + "\n";
}

}  // namespace

bool ParseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options,
                         std::string& error) {
  Parsing parsing(options);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--") {
      options.intro_arguments.assign(args.begin() + long(i) + 1, args.end());
      break;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : kOptions) {
      if (s.name == name) spec = &s;
    }
    if (!spec) {
      error = ShownValue(name) + ": unknown option (the intro's arguments follow --; see --help)";
      return false;
    }
    if (!spec->value.empty() && i + 1 == args.size()) {
      error = name + ": the value is missing; expected " + std::string(spec->value);
      return false;
    }
    const std::string value = spec->value.empty() ? "" : args[++i];
    if (std::string reason; !spec->apply(value, parsing, reason)) {
      error = name + " " + ShownValue(value) + ": " + reason;
      return false;
    }
    if (options.action != CaptureOptions::Action::kRun) return true;
  }
  return Finish(parsing, error);
}

std::string CaptureHelpText() {
  std::string text =
      "Usage: adintro-capture [OPTION]... [-- ARGUMENT...]\n" +
      Wrap(
          "Runs adintro headless on virtual time, as fast as the machine allows, with keys "
          "scripted by retrace, and saves chosen screens as PNG, a stretch of the run as an "
          "animated GIF or a video, the terminal rendering as an asciicast and the final text "
          "screen as text. The ARGUMENTs after -- are the intro's. Retrace N is the Nth vertical "
          "retrace since the start, the first being 1, "
          "at 59.94 a second; a run without keys shows its first animation frame at 757.",
          0, 79) +
      "\n";
  for (const OptionSpec& spec : kOptions) {
    std::string head = "  " + std::string(spec.name);
    if (!spec.value.empty()) head += " " + std::string(spec.value);
    text += head + "\n" + Wrap(spec.help, 8, 79);
  }
  return text + "\nExit status:\n" +
         Wrap(
             "the intro's own (0; 255 after Ctrl-Break or a stop signal, SIGINT, SIGTERM or "
             "SIGHUP, which also ends a wait for a FIFO), 0 when the tool ends the run because a "
             "recording of the default length is complete, 124 when --max-retraces ends the run, "
             "2 for a bad command line, a --stdin file that can't be read or an output refused "
             "before the run (a file that is the tool's standard output or error), 125 when an "
             "output was not written (a line on standard error says which and why, and the "
             "intro's exit code).",
             2, 79);
}

std::vector<std::string> CaptureOptionNames() {
  std::vector<std::string> names;
  for (const OptionSpec& spec : kOptions) names.emplace_back(spec.name);
  return names;
}
