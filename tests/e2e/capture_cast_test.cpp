// adintro-capture --cast: the asciicast's JSON exact to the byte, its events timed by the
// retraces, the terminal renderer's frames centred in the cast's terminal and the closing
// text screen after them; read back by asciinema (cat, and play in tmux); failed writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/headless/cast_writer.h"
#include "tests/support/cast_json.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/tmux_server.h"

namespace {

namespace fs = std::filesystem;

const std::string kCapture = ADINTRO_CAPTURE_BINARY;
constexpr std::string_view kEnterView = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kLeaveView = "\x1b[0m\x1b[?25h\x1b[?1049l";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(CastJson, TextIsEscapedExactlyAndBrokenUtf8ShowsAsReplacementCharacters) {
  const std::string r = kReplacement;
  const struct {
    std::string bytes;
    bool more_follows;
    std::string json;
    size_t kept;
  } cases[] = {
      {std::string("\x00\x01\x1b\x1f", 4), false, "\\u0000\\u0001\\u001b\\u001f", 0},
      {"\b\f\n\r\t", false, "\\b\\f\\n\\r\\t", 0},
      {"\"\\/", false, "\\\"\\\\/", 0},
      {" ~\x7f", false, " ~\x7f", 0},
      // Braille, box drawing, a card suit, the middle dot, four bytes, the last code point.
      {"\xE2\xA2\x80\xE2\xA3\xBF", false, "\xE2\xA2\x80\xE2\xA3\xBF", 0},
      {"\xE2\x94\x8C\xE2\x94\x80\xE2\x99\xA5\xC2\xB7", false,
       "\xE2\x94\x8C\xE2\x94\x80\xE2\x99\xA5\xC2\xB7", 0},
      {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", false, "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 0},
      // What a terminal decodes as U+FFFD: each maximal invalid part once.
      {"\x80", false, r, 0},
      {"\xBF\xBF", false, r + r, 0},
      {"\xC0\xAF", false, r + r, 0},                  // overlong
      {"\xE0\x80\xAF", false, r + r + r, 0},          // overlong
      {"\xED\xA0\x80", false, r + r + r, 0},          // a surrogate
      {"\xF4\x90\x80\x80", false, r + r + r + r, 0},  // past U+10FFFF
      {"\xF5\x80", false, r + r, 0},
      {"\xE2\xA0"
       "A\xE2"
       "B",
       false, r + "A" + r + "B", 0},
      // A sequence cut off by the end waits for more, or is one U+FFFD at the very end.
      {"A\xE2\xA0", true, "A", 2},
      {"\xF0\x9F\x98", true, "", 3},
      {"A\xE2\xA0", false, "A" + r, 0},
      {"\xE2"
       "A",
       true, r + "A", 0},
      {"\x1b[1;1H\xE2", true, "\\u001b[1;1H", 1},
  };
  for (const auto& c : cases) {
    std::string json = "prefix";
    EXPECT_EQ(AppendJsonText(json, c.bytes, c.more_follows), c.kept) << c.json;
    EXPECT_EQ(json, "prefix" + c.json);
    // What a strict reader makes of it again.
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson("\"" + json.substr(6) + "\"", value, error)) << error << " " << c.json;
  }
}

TEST(CastJson, ASequenceSplitBetweenEventsGoesOutWithTheNext) {
  CastEvents events;
  EXPECT_EQ(events.Output(5, "x\xE2\xA0", false), "[0.083417, \"o\", \"x\"]\n");
  EXPECT_EQ(events.Output(6, "\x80y", false), "[0.100100, \"o\", \"\xE2\xA0\x80y\"]\n");
  EXPECT_EQ(events.Output(7, "\xE2", false), "");  // nothing complete to send
  EXPECT_EQ(events.Output(8, "\xA0", false), "");
  EXPECT_EQ(events.Output(9, "", true), "[0.150150, \"o\", \"" + kReplacement + "\"]\n");
  EXPECT_EQ(events.Output(10, "", true), "");
}

TEST(CastJson, RetracesAreTimedAtNOver59Point94SecondsToTheMicrosecond) {
  const struct {
    uint32_t retrace;
    const char* time;
  } cases[] = {
      {0, "0.000000"},        {1, "0.016683"},
      {2, "0.033367"},        {3, "0.050050"},
      {757, "12.629283"},     {1956, "32.632600"},
      {60000, "1001.000000"}, {4294967295u, "71654371.038250"},
  };
  for (const auto& c : cases) EXPECT_EQ(CastTime(c.retrace), c.time) << c.retrace;
}

TEST(CastJson, TheHeaderGivesVersionSizeAndTitle) {
  const std::string line = CastHeader(100, 40, "adintro \"$4\" \\ \x1b\xFF");
  ASSERT_EQ(line.back(), '\n');
  JsonValue header;
  std::string error;
  ASSERT_TRUE(ParseJson(line, header, error)) << error << line;
  ASSERT_EQ(header.kind, JsonValue::Kind::kObject);
  ASSERT_EQ(header.keys.size(), 4u);
  EXPECT_EQ(header.Member("version")->text, "2");
  EXPECT_EQ(header.Member("width")->text, "100");
  EXPECT_EQ(header.Member("height")->text, "40");
  EXPECT_EQ(header.Member("title")->text, "adintro \"$4\" \\ \x1b" + kReplacement);
}

// A cast file as read back: the header, each event's time and text, every line checked.
struct Cast {
  JsonValue header;
  std::vector<std::pair<double, std::string>> events;
  std::string error;  // what is wrong with the file, if anything
};

Cast ReadCast(const std::string& path) {
  Cast cast;
  const std::string bytes = ReadFile(path);
  if (bytes.empty() || bytes.back() != '\n') {
    cast.error = "the file does not end with a line feed";
    return cast;
  }
  std::istringstream lines(bytes);
  size_t number = 0;
  for (std::string line; std::getline(lines, line); ++number) {
    const std::string where = "line " + std::to_string(number + 1) + ": ";
    JsonValue value;
    std::string error;
    if (!ParseJson(line, value, error)) {
      cast.error = where + error;
      return cast;
    }
    if (number == 0) {
      if (value.kind != JsonValue::Kind::kObject) cast.error = where + "the header is no object";
      cast.header = std::move(value);
      continue;
    }
    if (value.kind != JsonValue::Kind::kArray || value.items.size() != 3 ||
        value.items[0].kind != JsonValue::Kind::kNumber ||
        value.items[1].kind != JsonValue::Kind::kString || value.items[1].text != "o" ||
        value.items[2].kind != JsonValue::Kind::kString) {
      cast.error = where + "not an output event [time, \"o\", text]";
      return cast;
    }
    cast.events.emplace_back(value.items[0].number, value.items[2].text);
  }
  return cast;
}

// The retrace whose time `seconds` is, or 0 when it is no retrace's time to the microsecond.
uint32_t RetraceAt(double seconds) {
  const double retraces = seconds * 60000 / 1001;
  const double nearest = std::round(retraces);
  if (std::abs(seconds - nearest * 1001 / 60000) > 0.6e-6) return 0;
  return uint32_t(nearest);
}

std::string AllText(const Cast& cast) {
  std::string text;
  for (const auto& event : cast.events) text += event.second;
  return text;
}

size_t Count(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The 25 rows of a --text dump.
std::vector<std::string> TextRows(const std::string& path) {
  std::vector<std::string> rows;
  std::istringstream text(ReadFile(path));
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  return rows;
}

// What the terminal is sent after the view is left: the clear, the picture as the teletype
// printed it (each row of 80 characters wraps), the closing text; every line feed as the
// line discipline sends it, CR LF.
std::string ClosingScreen(const std::vector<std::string>& text_rows) {
  std::string expected = "\x1b[H\x1b[2J";
  for (size_t row = 0; row < 21; ++row) expected += text_rows[row] + "\r\r\n";
  return expected + "\r\r\nCoded by : Riri, Rezovudav\r\r\n";
}

TEST(CaptureCast, EventsAreWellFormedTimedByTheRetracesAndShowTheGridCentred) {
  const std::string dir = FreshFolder("cast_runs");
  std::ofstream(dir + "/esc") << "\x1b";
  const struct {
    const char* name;
    std::vector<std::string> options;
    int columns, rows;
    int exit_code;
    uint32_t last;  // the retrace of the last event; 0: before the animation's first
    bool closing;   // the closing text screen follows the view
  } cases[] = {
      {"default", {}, 80, 30, 0, 1956, false},
      {"credits", {"--key", "800:M", "--key", "850:x"}, 80, 30, 0, 850, true},
      {"larger", {"--cast-size", "100x40", "--key", "900:Esc"}, 100, 40, 0, 900, true},
      {"odd", {"--cast-size", "81x31", "--key", "900:Esc"}, 81, 31, 0, 900, true},
      {"wide", {"--cast-size", "250x30", "--key", "900:Esc"}, 250, 30, 0, 900, true},
      {"fades", {"--cast-size", "120x50", "--key", "100:Esc"}, 120, 50, 0, 0, true},
      // On 24 to 29 rows the strip below the picture is smaller, as the terminal host draws it.
      {"80x24", {"--cast-size", "80x24", "--key", "900:Esc"}, 80, 24, 0, 900, true},
      {"100x27", {"--cast-size", "100x27", "--key", "900:Esc"}, 100, 27, 0, 900, true},
      // The key at 800 makes the animation read its standard input: Esc.
      {"stdin", {"--stdin", dir + "/esc", "--key", "800:x"}, 80, 30, 0, 800, true},
      {"cut", {"--max-retraces", "300"}, 80, 30, 124, 300, false},
      {"break", {"--key", "1000:Ctrl-Break"}, 80, 30, 255, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".cast", text = dir + "/" + c.name + ".txt";
    std::vector<std::string> argv = {kCapture, "--time", "12:00:00.00", "--cast",
                                     path,     "--text", text};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"--", "4"});
    const ProcessResult run = RunProcess(argv);
    ASSERT_EQ(run.exit_code, c.exit_code) << run.standard_error;
    const Cast cast = ReadCast(path);
    ASSERT_EQ(cast.error, "");

    EXPECT_EQ(cast.header.keys.size(), 4u);
    EXPECT_EQ(cast.header.Member("version")->text, "2");
    EXPECT_EQ(cast.header.Member("width")->text, std::to_string(c.columns));
    EXPECT_EQ(cast.header.Member("height")->text, std::to_string(c.rows));
    EXPECT_EQ(cast.header.Member("title")->text, "adintro 4");

    // One event per retrace that sent anything, at that retrace's time, in order.
    ASSERT_FALSE(cast.events.empty());
    std::vector<uint32_t> retraces;
    for (const auto& [time, data] : cast.events) {
      retraces.push_back(RetraceAt(time));
      ASSERT_NE(retraces.back(), 0u) << time;
      EXPECT_FALSE(data.empty()) << time;
      if (retraces.size() > 1) {
        ASSERT_GT(retraces.back(), retraces[retraces.size() - 2]);
      }
    }
    EXPECT_EQ(retraces.front(), 1u);
    if (c.last != 0) {
      EXPECT_EQ(retraces.back(), c.last);
    } else {
      EXPECT_GT(retraces.back(), 100u);
      EXPECT_LT(retraces.back(), 757u);  // the fades were cut short
    }
    // The dots move in every frame of the animation.
    if (std::string(c.name) == "default") {
      for (uint32_t retrace = 757; retrace <= 1956; ++retrace) {
        EXPECT_TRUE(std::binary_search(retraces.begin(), retraces.end(), retrace)) << retrace;
      }
      // Said in one line, with the file's size.
      const std::string said =
          "adintro-capture: ended the run at retrace 1956, the first 20 s "
          "of the animation, and recorded its 32.6 s to " +
          path + ", ";
      EXPECT_EQ(run.standard_error.substr(0, said.size()), said);
      EXPECT_TRUE(std::regex_match(run.standard_error.substr(said.size()),
                                   std::regex("[0-9]+\\.[0-9] MB\n")))
          << run.standard_error;
    }

    // The view is taken first and left in the last event, once; in between every cell is
    // placed inside the grid, centred in the cast's terminal.
    const std::string all = AllText(cast);
    ASSERT_EQ(all.substr(0, kEnterView.size()), kEnterView);
    ASSERT_EQ(Count(all, kLeaveView), 1u);
    EXPECT_NE(cast.events.back().second.find(kLeaveView), std::string::npos);
    const size_t leave = all.find(kLeaveView);
    const std::string frames = all.substr(0, leave);
    const int grid_rows = std::min(c.rows, 30);
    const int top = (c.rows - grid_rows) / 2, left = (c.columns - 80) / 2;
    EXPECT_NE(frames.find("\x1b[" + std::to_string(top + 1) + ";" + std::to_string(left + 1) + "H"),
              std::string::npos);
    const std::regex move("\x1b\\[([0-9]+);([0-9]+)H");
    size_t moves = 0;
    for (auto it = std::sregex_iterator(frames.begin(), frames.end(), move);
         it != std::sregex_iterator(); ++it, ++moves) {
      const int row = std::stoi((*it)[1]) - 1, column = std::stoi((*it)[2]) - 1;
      ASSERT_TRUE(row >= top && row < top + grid_rows && column >= left && column < left + 80)
          << it->str().substr(1);
    }
    EXPECT_GT(moves, 30u);
    // The dots are braille (U+2800 to U+28FF, E2 A0 80 to E2 A3 BF) in the animation.
    if (c.last >= 757) {
      EXPECT_TRUE(std::regex_search(frames, std::regex("\xe2[\xa0-\xa3]")));
    }

    const std::string after = all.substr(leave + kLeaveView.size());
    EXPECT_EQ(after, c.closing ? ClosingScreen(TextRows(text)) : "");
  }
}

// Runs a command on a pseudo-terminal in raw mode; returns what the terminal received.
std::string ReceivedOnTerminal(const std::vector<std::string>& argv,
                               const EnvironmentChanges& environment) {
  ChildOptions options;
  options.terminal = true;
  options.raw = true;
  options.columns = 100;
  options.rows = 40;
  options.environment = environment;
  Child child;
  if (!child.Start(argv, options)) return "no pseudo-terminal";
  child.Wait();
  return child.Received();
}

TEST(CaptureCast, AsciinemaReadsEveryByteAsTheFileHoldsIt) {
  if (!Have("asciinema")) GTEST_SKIP() << "asciinema is not installed";
  const std::string dir = FreshFolder("cast_cat");
  const std::string path = dir + "/credits.cast";
  const ProcessResult run = RunProcess({kCapture, "--time", "12:00:00.00", "--cast", path, "--key",
                                        "800:M", "--key", "850:x", "--", "4"});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  const Cast cast = ReadCast(path);
  ASSERT_EQ(cast.error, "");
  // asciinema cat writes the events' text to its raw terminal as it decoded it.
  const std::string received = ReceivedOnTerminal(
      {"asciinema", "cat", path}, {{"LANG", "C.UTF-8"}, {"ASCIINEMA_CONFIG_HOME", dir}});
  EXPECT_TRUE(received == AllText(cast)) << received.substr(0, 300);
}

// A pane of a tmux server of its own that runs `command` and then notes its exit code.
class TmuxPane : public TmuxServer {
 public:
  TmuxPane(const std::string& dir, int columns, int rows, const std::string& command)
      : TmuxServer(dir + "/socket"), dir_(dir) {
    std::ofstream script(dir_ + "/run.sh");
    script << "export LANG=C.UTF-8 ASCIINEMA_CONFIG_HOME='" << dir_ << "'\n"
           << command << "\necho $? > '" << dir_ << "/exit_code'\nsleep 600\n";
    script.close();
    Start(columns, rows, "sh " + dir_ + "/run.sh");
  }
  std::string ExitCode() const { return ReadFile(dir_ + "/exit_code"); }

 private:
  std::string dir_;
};

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(CaptureCast, AsciinemaPlayShowsTheGridCentredAndEndsOnTheClosingScreen) {
  if (!Have("asciinema") || !Have("tmux") || !Have("gzip")) {
    GTEST_SKIP() << "asciinema, tmux or gzip is not installed";
  }
  const std::string dir = FreshFolder("cast_play");
  const std::string path = dir + "/credits.cast", text = dir + "/credits.txt";
  const ProcessResult run =
      RunProcess({kCapture, "--time", "12:00:00.00", "--cast", path, "--cast-size", "100x40",
                  "--text", text, "--key", "800:M", "--key", "850:x", "--", "4"});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  const std::vector<std::string> rows = TextRows(text);
  ASSERT_EQ(rows.size(), 25u);
  // The cast as a web server may keep it: asciinema play reads no gzip file, but its
  // standard input (the README says so).
  ASSERT_EQ(RunProcess({"gzip", "-9", "-k", path}).exit_code, 0);

  // 14 s of cast, played four times as fast; each in a folder of its own, for its exit code.
  const std::string commands[] = {"asciinema play -s 4 '" + path + "'",
                                  "zcat '" + path + ".gz' | asciinema play -s 4 -"};
  for (size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(commands[i]);
    const std::string pane_dir = dir + "/" + std::to_string(i);
    fs::create_directory(pane_dir);
    TmuxPane pane(pane_dir, 100, 40, commands[i]);
    // During the fades: the picture in grid rows 0 to 20, at rows 5 to 25 from column 10.
    const auto picture_centred = [&] {
      if (pane.Format("#{alternate_on}") != "1") return false;
      const std::vector<std::string> lines = pane.Lines();
      if (lines.size() != 40) return false;
      for (size_t row = 0; row < 5; ++row) {
        if (TrimRight(lines[row]) != "") return false;
      }
      for (size_t row = 0; row < 21; ++row) {
        if (TrimRight(lines[row + 5]) != TrimRight(std::string(10, ' ') + rows[row])) {
          return false;
        }
      }
      return true;
    };
    EXPECT_TRUE(pane.WaitFor(picture_centred));
    ASSERT_TRUE(pane.WaitFor([&] { return !pane.ExitCode().empty(); }));
    EXPECT_EQ(pane.ExitCode(), "0\n");
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
    // The main screen: the picture again, an empty line, the credits of standard output.
    const std::vector<std::string> closing = pane.Lines();
    ASSERT_GE(closing.size(), 23u);
    for (size_t row = 0; row < 21; ++row) {
      EXPECT_EQ(TrimRight(closing[row]), TrimRight(rows[row])) << "row " << row;
    }
    EXPECT_EQ(TrimRight(closing[21]), "");
    EXPECT_EQ(TrimRight(closing[22]), "Coded by : Riri, Rezovudav");
  }
}

TEST(CaptureCast, AFailedWriteIsNamedInOneLineWith125AndLeavesNoFile) {
  const std::string dir = FreshFolder("cast_failures");
  const std::string read_only = dir + "/read-only";
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string old_file = dir + "/old.cast";
  std::ofstream(old_file) << "old";
  // Root writes into a read-only folder all the same: as root the tool runs without the
  // capability that overrides permissions, so the owner's r-x holds for it too.
  const std::vector<std::string> without_override =
      geteuid() == 0
          ? std::vector<std::string>{"setpriv", "--bounding-set=-dac_override,-dac_read_search",
                                     "--"}
          : std::vector<std::string>{};
  const struct {
    std::vector<std::string> command;
    bool without_override;
    std::string path, reason;
  } cases[] = {
      {{kCapture, "--cast", "/dev/full"}, false, "/dev/full", "No space left on device"},
      {{kCapture, "--cast", read_only + "/a.cast"},
       true,
       read_only + "/a.cast",
       "Permission denied"},
      // Files may grow to 8 KB only: the cast fails part of the way, the old one stays.
      {{"/bin/sh", "-c", "trap '' XFSZ && ulimit -f 8 && exec \"$0\" --cast \"$1\" --key 900:Esc",
        kCapture, old_file},
       false,
       old_file,
       "File too large"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv =
        c.without_override ? without_override : std::vector<std::string>{};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    if (c.command[0] == kCapture) argv.insert(argv.end(), {"--key", "900:Esc"});
    const ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.exit_code, 125) << c.path;
    EXPECT_EQ(run.standard_error, "adintro-capture: " + c.path + " not written: " + c.reason +
                                      " (the intro's exit code: 0)\n");
    EXPECT_EQ(run.standard_output, "\r\nCoded by : Riri, Rezovudav\r\n") << c.path;
  }
  EXPECT_TRUE(fs::is_empty(read_only));
  EXPECT_EQ(ReadFile(old_file), "old");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"old.cast", "read-only"}));
}

}  // namespace
