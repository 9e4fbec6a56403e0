// The real program in a real terminal emulator: adintro under tmux (on a private server),
// driven with keys and signals as a user would, judged by the screen tmux shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/tmux_server.h"

namespace {

const std::string kBinary = ADINTRO_BINARY;
constexpr char kPaneTitle[] = "before-adintro";

// One tmux server of its own with one pane that runs a script: the pane's title set to
// kPaneTitle, the terminal's modes before (stty -g), adintro with its process id noted, its
// exit code, the modes after.
class TmuxPane : public TmuxServer {
 public:
  TmuxPane(const std::string& name, int columns, int rows, const std::string& arguments)
      : TmuxServer(Folder(name) + "/socket"), dir_(Folder(name)) {
    ShellOutput("rm -rf " + Quoted(dir_) + " && mkdir -p " + Quoted(dir_));
    std::ofstream script(dir_ + "/run.sh");
    script << "unset DISPLAY WAYLAND_DISPLAY COLORTERM\n"
           << "export ADINTRO_HOST=terminal LANG=C.UTF-8\n"
           << "cd " << Quoted(dir_) << "\n"
           << "printf '\\033]2;%s\\033\\\\' " << kPaneTitle << "\n"
           << "stty -g > modes_before\n"
           << "sh -c 'echo $$ > pid; exec " << kBinary << " " << arguments << "'\n"
           << "echo $? > exit_code\n"
           << "stty -g > modes_after\n"
           << "touch done\n"
           << "sleep 600\n";
    script.close();
    Start(columns, rows, "sh " + dir_ + "/run.sh");
  }

  bool Done() const { return std::ifstream(dir_ + "/done").good(); }
  int ExitCode() const { return std::stoi("0" + ReadFile(dir_ + "/exit_code")); }
  pid_t Pid() const { return pid_t(std::stoi("0" + ReadFile(dir_ + "/pid"))); }
  std::string ModesBefore() const { return ReadFile(dir_ + "/modes_before"); }
  std::string ModesAfter() const { return ReadFile(dir_ + "/modes_after"); }

 private:
  static std::string Folder(const std::string& name) {
    return ::testing::TempDir() + "/tmux_" + name + "_" + std::to_string(getpid());
  }

  std::string dir_;
};

bool HasTmux() {
  return system("tmux -V > /dev/null 2>&1") == 0;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// How many characters of `line` are braille patterns (U+2800 to U+28FF: E2 A0-A3 xx).
int BrailleCount(const std::string& line) {
  int n = 0;
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (uint8_t(line[i]) == 0xE2 && (uint8_t(line[i + 1]) & 0xFC) == 0xA0) ++n;
  }
  return n;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The bytes of lines `from` to `to` (excluded) without trailing blanks: some shown there.
size_t Shown(const std::vector<std::string>& lines, size_t from, size_t to) {
  size_t n = 0;
  for (size_t row = from; row < to && row < lines.size(); ++row) {
    n += TrimRight(lines[row]).size();
  }
  return n;
}

// Drops `columns` leading blanks (the grid's left margin in a wider terminal).
std::string Unindent(const std::string& line, size_t columns) {
  return line.substr(0, columns).find_first_not_of(' ') == std::string::npos
             ? line.substr(std::min(columns, line.size()))
             : line;
}

TEST(TerminalTmux, MThenAKeyEndsTheIntroWithThePictureAndTheCreditsOnTheTerminal) {
  if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
  // 100 x 40: the grid goes to rows 5 to 34, columns 10 to 89.
  TmuxPane pane("credits", 100, 40, "1");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Format("#{alternate_on}") == "1"; }));
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "0");
  // The picture: many characters in the grid's rows 0 to 20, none outside the grid.
  ASSERT_TRUE(pane.WaitFor([&] { return Shown(pane.Lines(), 5, 26) > 400; })) << pane.Screen();
  const std::vector<std::string> picture = pane.Lines();
  for (int row = 0; row < 5; ++row) EXPECT_EQ(TrimRight(picture[size_t(row)]), "") << row;

  pane.Keys("M");
  // The credits line, drawn in mode 12h, recognised cell by cell at the top of the dot strip
  // (grid row 21), and the dots at the object's centre as braille below it.
  ASSERT_TRUE(pane.WaitFor([&] {
    return Contains(pane.Lines()[26], "Intro programmed by RirI from Rezovudav");
  })) << pane.Screen();
  const std::vector<std::string> credits = pane.Lines();
  int braille = 0;
  for (int row = 27; row < 35; ++row) braille += BrailleCount(credits[size_t(row)]);
  EXPECT_GT(braille, 0) << pane.Screen();
  EXPECT_FALSE(pane.Done());  // waiting for a key

  pane.Keys("x");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Done(); })) << pane.Screen();
  EXPECT_EQ(pane.ExitCode(), 0);
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
  // The main screen: the picture again in rows 0 to 20, as it stood in the graphics view,
  // then an empty line and the credits line from standard output.
  const std::vector<std::string> closing = pane.Lines();
  for (int row = 0; row < 21; ++row) {
    EXPECT_EQ(TrimRight(closing[size_t(row)]), TrimRight(Unindent(picture[size_t(row + 5)], 10)))
        << "row " << row;
  }
  EXPECT_EQ(TrimRight(closing[21]), "");
  EXPECT_EQ(TrimRight(closing[22]), "Coded by : Riri, Rezovudav");
}

TEST(TerminalTmux, SigtermInTheMiddleEndsWith255AndTheTerminalAsItWas) {
  if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane("sigterm", 80, 30, "");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Format("#{alternate_on}") == "1" && pane.Pid(); }));
  ASSERT_TRUE(pane.WaitFor([&] { return Shown(pane.Lines(), 0, 21) > 400; })) << pane.Screen();
  kill(pane.Pid(), SIGTERM);
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Done(); })) << pane.Screen();
  EXPECT_EQ(pane.ExitCode(), 255);
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
  // Nothing printed on the main screen: no message, no picture.
  for (const std::string& line : pane.Lines()) EXPECT_EQ(TrimRight(line), "");
}

// Ctrl-C as a person presses it in tmux: twice in a row ends the program with 255 and the
// terminal as it was; once, the intro goes on until Esc ends it.
TEST(TerminalTmux, CtrlCTwiceEndsWith255AndOnceTheIntroGoesOn) {
  if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const bool twice : {true, false}) {
    TmuxPane pane(twice ? "ctrl_c_twice" : "ctrl_c_once", 80, 30, "");
    ASSERT_TRUE(pane.WaitFor([&] { return Shown(pane.Lines(), 0, 21) > 400; })) << pane.Screen();
    pane.Keys("C-c");
    if (twice) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      pane.Keys("C-c");
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      EXPECT_FALSE(pane.Done()) << "one Ctrl-C ended the program";
      EXPECT_EQ(pane.Format("#{alternate_on}"), "1");
      pane.Keys("Escape");
    }
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Done(); })) << pane.Screen();
    EXPECT_EQ(pane.ExitCode(), twice ? 255 : 0) << twice;
    EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore()) << twice;
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0") << twice;
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1") << twice;
    // The closing text only when the intro ended by itself.
    bool credits = false;
    for (const std::string& line : pane.Lines()) credits |= Contains(line, "Coded by");
    EXPECT_EQ(credits, !twice) << pane.Screen();
  }
}

TEST(TerminalTmux, ATooSmallTerminalGetsARequestUntilItIsEnlarged) {
  if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane("small", 60, 20, "");
  ASSERT_TRUE(pane.WaitFor([&] { return Contains(pane.Lines()[0], "enlarge"); })) << pane.Screen();
  const std::vector<std::string> request = pane.Lines();
  EXPECT_LE(TrimRight(request[0]).size(), 60u);
  for (size_t row = 1; row < request.size(); ++row) EXPECT_EQ(TrimRight(request[row]), "");

  pane.Tmux("resize-window -t t -x 90 -y 32");
  ASSERT_TRUE(pane.WaitFor([&] {
    const std::vector<std::string> lines = pane.Lines();
    return lines.size() == 32 && !Contains(lines[0], "enlarge") && Shown(lines, 1, 22) > 400;
  })) << pane.Screen();
  EXPECT_FALSE(pane.Done());
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Done(); })) << pane.Screen();
  EXPECT_EQ(pane.ExitCode(), 0);
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
}

// tmux takes an APC string for the pane's title, and the title stays after the program: the
// intro sends nothing that tmux shows, and its run leaves the title as it was.
TEST(TerminalTmux, ThePanesTitleStaysAsItWas) {
  if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane("title", 80, 30, "");
  ASSERT_TRUE(pane.WaitFor([&] { return Shown(pane.Lines(), 0, 21) > 400; })) << pane.Screen();
  EXPECT_EQ(pane.Format("#{pane_title}"), kPaneTitle);
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor([&] { return pane.Done(); })) << pane.Screen();
  EXPECT_EQ(pane.ExitCode(), 0);
  EXPECT_EQ(pane.Format("#{pane_title}"), kPaneTitle);
}

}  // namespace
