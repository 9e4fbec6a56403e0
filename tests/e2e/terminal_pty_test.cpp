// The real program on a pseudo-terminal that the test plays the terminal of: it answers the
// start-up queries (or doesn't), reads every byte the program sends and checks the terminal's
// modes. adintro runs as a job in its own foreground process group, as under a shell with
// job control, so that it can be stopped and continued.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/hostile_terminals.h"
#include "tests/support/process_use.h"
#include "tests/support/terminal_answers.h"

namespace {

const std::string kBinary = ADINTRO_BINARY;

enum class Output { kTerminal, kFile, kPipe, kOtherPty };

struct PtyOptions {
  std::vector<std::string> environment;  // NAME=value, besides ADINTRO_HOST=terminal
  bool answer = true;                    // answer the start-up queries at all
  bool answer_palette = true;            // answer the OSC 4 and mode 2026 queries
  PaletteChange palette_change = PaletteChange::kShown;
  std::string background;             // the answer to the OSC 11 query; none if empty
  std::string reply_end = "\x1b\\";   // what ends an OSC reply
  Output output = Output::kTerminal;  // where standard output goes
  std::string standard_output;        // kFile: the file
  bool background_job = false;        // the job is not the terminal's foreground job
  // The session leader acts as a shell with job control: when the job stops it takes the
  // terminal back and sets its own modes (ShellModes), and the test gives it back
  // (Foreground).
  bool job_control = false;
  int reply_delay_ms = 0;  // how long the terminal takes to answer
  int columns = 80, rows = 30;
  std::string kitty;                      // the answer to the kitty graphics query; none if empty
  bool sixel = false;                     // 4 among the device attributes
  PixelReports pixels;                    // the answers to the pixel size queries
  std::string raw_replies;                // sent after those answers, as they are
  int pixel_width = 0, pixel_height = 0;  // the terminal device's size in pixels
};

class PtyRun {
 public:
  explicit PtyRun(const PtyOptions& options) : options_(options) {
    int report[2], control[2];
    if (pipe(report) != 0 || pipe(control) != 0) return;
    // The test may run with standard handles closed; the pty takes 0 to 2 in the child.
    for (int& fd : report) fd = AboveStandardHandles(fd);
    for (int& fd : control) fd = AboveStandardHandles(fd);
    if (options.output == Output::kPipe) {
      int fds[2];
      if (pipe(fds) != 0) return;
      output_reader_ = AboveStandardHandles(fds[0]);
      output_writer_ = AboveStandardHandles(fds[1]);
    } else if (options.output == Output::kOtherPty) {
      if (openpty(&output_reader_, &output_writer_, nullptr, nullptr, nullptr) != 0) return;
      output_reader_ = AboveStandardHandles(output_reader_);
      output_writer_ = AboveStandardHandles(output_writer_);
    }
    ChildOptions terminal;
    terminal.terminal = true;
    terminal.columns = options.columns;
    terminal.rows = options.rows;
    terminal.pixel_width = options.pixel_width;
    terminal.pixel_height = options.pixel_height;
    shell_.Start(
        [&] {
          close(report[0]);
          close(control[1]);
          RunJob(report[1], control[0]);
        },
        terminal);
    close(report[1]);
    close(control[0]);
    control_ = control[1];
    if (output_writer_ >= 0) close(output_writer_);
    report_ = report[0];
    fcntl(shell_.Terminal(), F_SETFL, O_NONBLOCK);
    tcgetattr(shell_.Terminal(), &modes_before_);
    // The job's process id comes first.
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, 10000) == 1) read(report_, &job_, sizeof job_);
    fcntl(report_, F_SETFL, O_NONBLOCK);
  }
  ~PtyRun() {
    if (shell_.Pid() > 0 && exit_code_ < 0) {
      kill(job_, SIGKILL);
      kill(job_, SIGCONT);
      shell_.Wait(10);  // the shell ends with its job
    }
    if (report_ >= 0) close(report_);
    if (control_ >= 0) close(control_);
    if (output_reader_ >= 0) close(output_reader_);
  }

  // Reads what the program sends, answering the probe, until `condition` holds or a
  // generous limit passes.
  bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 400; ++i) {
      if (condition()) return true;
      if (!Pump(50)) break;
    }
    return condition();
  }
  // Until `part` has been sent after `from`.
  bool WaitFor(const std::string& part, size_t from = 0) {
    return WaitUntil([&] { return Output().find(part, from) != std::string::npos; });
  }
  void Send(const std::string& bytes) { shell_.Write(bytes); }
  void Signal(int signal_number) { kill(job_, signal_number); }
  pid_t Job() const { return job_; }
  // job_control: the shell gives the job the terminal, and continues it as `fg` does or not.
  void Foreground(bool continued) { write(control_, continued ? "f" : "g", 1); }
  // job_control: the shell takes the terminal while the job runs on.
  void TakeTerminal() { write(control_, "t", 1); }
  // Reads what the program sends for `ms`.
  void ReadFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    WaitUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }
  // Waits until the job has stopped, reading its output meanwhile.
  bool WaitForStop() {
    for (int i = 0; i < 400; ++i) {
      char event = 0;
      if (read(report_, &event, 1) == 1 && event == 'S') {
        while (Pump(100) && Pending()) {
        }
        return true;
      }
      Pump(50);
    }
    return false;
  }
  // Reads to the end, or until the job stops: the job's exit code, 128 + the signal that
  // ended it, or -2 when it stopped.
  int FinishOrStop() {
    for (int i = 0; i < 400; ++i) {
      char event = 0;
      if (read(report_, &event, 1) == 1 && event == 'S') return -2;
      if (const std::optional<int> code = shell_.Wait(0)) {
        exit_code_ = *code;
        return exit_code_;
      }
      Pump(50);
    }
    return -3;
  }
  // The terminal's new size, as a user's resize sets it.
  void Resize(int columns, int rows) { shell_.Resize(columns, rows); }
  // What the job wrote to a pipe or another pty.
  std::string StandardOutput() {
    std::string got;
    char buffer[4096];
    pollfd p{output_reader_, POLLIN, 0};
    while (poll(&p, 1, 100) == 1) {
      const ssize_t n = read(output_reader_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    return got;
  }
  // Reads to the end; the job's exit code, or 128 + the signal that ended it.
  int Finish() {
    while (Pump(50)) {
    }
    exit_code_ = shell_.Wait().value_or(-1);
    return exit_code_;
  }
  const std::string& Output() const { return shell_.Received(); }
  termios Modes() const {
    termios t{};
    tcgetattr(shell_.Terminal(), &t);
    return t;
  }
  const termios& ModesBefore() const { return modes_before_; }
  // The modes a shell with job control sets when it takes the terminal: no echo, no line
  // editing, as a line editor has them at the prompt.
  termios ShellModes() const { return PromptModes(modes_before_); }
  static termios PromptModes(termios modes) {
    modes.c_lflag &= ~tcflag_t(ECHO | ICANON);
    return modes;
  }

 private:
  // The pty's session leader: starts adintro as a job of its own in the foreground, reports
  // its process id and each stop, and exits with the job's status. With job control it
  // follows the commands on `control` meanwhile.
  [[noreturn]] void RunJob(int report, int control) {
    const pid_t job = fork();
    if (job == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setpgid(0, 0);
      if (!options_.background_job) {
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(0, getpgrp());
        signal(SIGTTOU, SIG_DFL);
      }
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "COLORTERM", "LC_ALL", "LC_CTYPE"}) {
        unsetenv(name);
      }
      setenv("ADINTRO_HOST", "terminal", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("TERM", "xterm-256color", 1);
      for (const std::string& variable : options_.environment) putenv(strdup(variable.c_str()));
      if (options_.output == Output::kFile) {
        dup2(open(options_.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      } else if (options_.output != Output::kTerminal) {
        dup2(output_writer_, 1);
      }
      for (int fd = 3; fd < 256; ++fd) close(fd);
      execl(kBinary.c_str(), kBinary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(job, job);
    write(report, &job, sizeof job);
    termios shell_modes{};
    tcgetattr(0, &shell_modes);
    shell_modes = PromptModes(shell_modes);
    signal(SIGTTOU, SIG_IGN);  // the shell sets the terminal's group and modes from behind
    for (;;) {
      int status = 0;
      const pid_t ended =
          waitpid(job, &status, options_.job_control ? WUNTRACED | WNOHANG : WUNTRACED);
      if (ended < 0) _exit(126);
      if (ended == job && WIFSTOPPED(status)) {
        if (options_.job_control) {
          tcsetpgrp(0, getpgrp());
          tcsetattr(0, TCSADRAIN, &shell_modes);
        }
        write(report, "S", 1);
        continue;
      }
      if (ended == job) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      pollfd p{control, POLLIN, 0};
      char command = 0;
      if (poll(&p, 1, 20) != 1 || read(control, &command, 1) != 1) continue;
      if (command == 't') {
        tcsetpgrp(0, getpgrp());
        tcsetattr(0, TCSADRAIN, &shell_modes);
      } else {
        tcsetpgrp(0, job);
        if (command == 'f') kill(-job, SIGCONT);
      }
    }
  }

  bool Pending() const {
    pollfd p{shell_.Terminal(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }

  // Reads for up to `ms`; false once the program's side of the pty is closed.
  bool Pump(int ms) {
    const bool open = shell_.Read(ms);
    Answer();
    return open;
  }

  // The probe ends with the device attributes query: answer it all at once.
  void Answer() {
    if (!options_.answer || answered_ || Output().find("\x1b[c") == std::string::npos) return;
    answered_ = true;
    usleep(useconds_t(options_.reply_delay_ms) * 1000);
    TerminalAnswers terminal;
    terminal.palette = options_.answer_palette;
    terminal.change = options_.palette_change;
    terminal.background = options_.background;
    terminal.reply_end = options_.reply_end;
    terminal.kitty = options_.kitty;
    terminal.sixel = options_.sixel;
    terminal.pixels = options_.pixels;
    terminal.raw_replies = options_.raw_replies;
    Send(::Answer(Output(), terminal));
  }

  PtyOptions options_;
  Child shell_;
  int report_ = -1;
  int control_ = -1;
  int output_reader_ = -1, output_writer_ = -1;  // kPipe, kOtherPty
  pid_t job_ = -1;
  termios modes_before_{};
  bool answered_ = false;
  int exit_code_ = -1;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One OSC 4 sequence: ESC ] 4 ; index ; rgb:rr/gg/bb ESC \ with lower-case hexadecimal.
bool IsPaletteSequence(const std::string& s) {
  size_t i = 0;
  auto take = [&](const std::string& literal) {
    if (s.compare(i, literal.size(), literal) != 0) return false;
    i += literal.size();
    return true;
  };
  auto digits = [&](size_t count, bool hexadecimal) {
    const size_t start = i;
    while (i < s.size() &&
           (hexadecimal ? std::isxdigit(uint8_t(s[i])) && !std::isupper(uint8_t(s[i]))
                        : std::isdigit(uint8_t(s[i])))) {
      ++i;
    }
    return count ? i - start == count : i > start;
  };
  return take("\x1b]4;") && digits(0, false) && take(";rgb:") && digits(2, true) && take("/") &&
         digits(2, true) && take("/") && digits(2, true) && take("\x1b\\") && i == s.size();
}

// Every end of synchronized output follows its begin, and every begin gets its end.
bool SynchronizedInPairs(const std::string& out) {
  bool open = false;
  for (size_t at = out.find("\x1b[?2026"); at != std::string::npos;
       at = out.find("\x1b[?2026", at + 1)) {
    const char kind = at + 8 < out.size() ? out[at + 8] : 0;
    if (kind != 'h' && kind != 'l') continue;
    if ((kind == 'h') == open) return false;
    open = kind == 'h';
  }
  return !open;
}

TEST(TerminalPty, InPaletteModeAFadeIsPaletteSequencesOnlyAndThePaletteIsPutBack) {
  PtyOptions options;
  options.background = "rgb:ffff/eeee/dddd";
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[?1049h"));
  // The fade of the picture's colours: frames of one OSC 4 sequence each and no cell.
  const std::string fade_frame = "\x1b[?2026h\x1b]4;1;rgb:";
  ASSERT_TRUE(run.WaitUntil([&] { return Count(run.Output(), fade_frame) >= 20; }));
  const std::string fade = run.Output().substr(run.Output().find(fade_frame));
  size_t frames = 0;
  for (size_t at = 0; (at = fade.find("\x1b[?2026h", at)) != std::string::npos; ++frames) {
    const size_t end = fade.find("\x1b[?2026l", at);
    if (end == std::string::npos) break;
    // Ended by a sequence that changes nothing and makes xterm show the change.
    const std::string repaint = "\x1b[22m";
    const std::string frame = fade.substr(at + 8, end - at - 8);
    ASSERT_GE(frame.size(), repaint.size());
    EXPECT_EQ(frame.substr(frame.size() - repaint.size()), repaint) << frames;
    EXPECT_TRUE(IsPaletteSequence(frame.substr(0, frame.size() - repaint.size()))) << frames;
    at = end;
  }
  EXPECT_GE(frames, 19u);

  run.Send("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
  const std::string& out = run.Output();
  const size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // Before leaving the alternate screen every entry gets the colour the terminal reported.
  std::string restore;
  for (int i = 0; i < 16; ++i)
    restore += "\x1b]4;" + std::to_string(i) + ";" + EntryColour(i) + "\x1b\\";
  const size_t restored = out.rfind(restore, leave);
  ASSERT_NE(restored, std::string::npos);
  EXPECT_EQ(out.find("\x1b]4;", restored + restore.size()), std::string::npos);
  EXPECT_TRUE(SynchronizedInPairs(out));
  EXPECT_NE(out.find("\x1b[?25h", restored), std::string::npos);
  // The default background followed entry 0 and is put back.
  EXPECT_NE(out.find("\x1b]4;0;rgb:00/00/00\x1b\\\x1b]11;rgb:00/00/00\x1b\\"), std::string::npos);
  EXPECT_NE(out.find("\x1b]11;rgb:ffff/eeee/dddd\x1b\\", restored), std::string::npos);
}

// rxvt-unicode ends its replies with a lone ESC: a reply, no Esc key.
TEST(TerminalPty, RepliesEndedByALoneEscAreRepliesAndNoKey) {
  PtyOptions options;
  options.reply_end = "\x1b";
  options.background = "rgb:0000/0000/0000";
  PtyRun run(options);
  ASSERT_TRUE(run.WaitUntil([&] { return Count(run.Output(), "\x1b]4;1;rgb:") >= 20; }));
  EXPECT_EQ(run.Output().find("\x1b[?1049l"), std::string::npos);  // still running
  run.Send("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_NE(run.Output().find("\x1b]4;15;" + EntryColour(15) + "\x1b\\"), std::string::npos);
}

// Replies that come after the probe gave up waiting are no keys either: the fades go on.
TEST(TerminalPty, LateRepliesAreNoKeys) {
  for (const std::string end : {"\x1b", "\x1b\\", "\x07"}) {
    PtyOptions options;
    options.reply_end = end;
    options.reply_delay_ms = 1000;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor("\x1b[38;5;"));  // no answers in time: the 256-colour cube
    const size_t replied_at = run.Output().size();
    ASSERT_TRUE(run.WaitUntil([&] { return run.Output().size() > replied_at + 20000; }));
    EXPECT_EQ(run.Output().find("\x1b[?1049l"), std::string::npos);  // still in the fades
    run.Send("\x1b");
    EXPECT_EQ(run.Finish(), 0);
  }
}

TEST(TerminalPty, WithoutPaletteAnswersTheColoursAre24BitWhenColortermSaysSo) {
  const struct {
    const char* colorterm;
    const char* colour;
  } cases[] = {{"COLORTERM=truecolor", "\x1b[38;2;"},
               {"COLORTERM=24bit", "\x1b[38;2;"},
               {"COLORTERM=", "\x1b[38;5;"}};
  for (const auto& c : cases) {
    PtyOptions options;
    options.environment = {c.colorterm};
    options.answer_palette = false;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor(c.colour)) << c.colorterm;
    run.Send("\x1b");
    EXPECT_EQ(run.Finish(), 0) << c.colorterm;
    // The palette is only probed: nothing sets it once the view is taken.
    const size_t view = run.Output().find("\x1b[?1049h");
    ASSERT_NE(view, std::string::npos) << c.colorterm;
    EXPECT_EQ(run.Output().find("\x1b]4;", view), std::string::npos) << c.colorterm;
    EXPECT_EQ(Count(run.Output(), "\x1b[?2026h"), 0u) << c.colorterm;
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore())) << c.colorterm;
  }
}

TEST(TerminalPty, StandardOutputToAFileGetsTheClosingTextAndTheTerminalThePicture) {
  const std::string path = ::testing::TempDir() + "/terminal_stdout.txt";
  PtyOptions options;
  options.output = Output::kFile;
  options.standard_output = path;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[?2026l"));
  run.Send("M");
  ASSERT_TRUE(run.WaitFor("programmed"));
  run.Send("\r");
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_EQ(ReadFile(path), "\r\nCoded by : Riri, Rezovudav\r\n");
  const std::string& out = run.Output();
  const size_t text_mode = out.find("\x1b[H\x1b[2J", out.rfind("\x1b[?1049l"));
  ASSERT_NE(text_mode, std::string::npos);
  const std::string text_screen = out.substr(text_mode);
  EXPECT_EQ(Count(text_screen, "\r\n"), 21u);  // the picture's 21 rows, each wrapped
  EXPECT_EQ(text_screen.find("Coded by"), std::string::npos);
}

TEST(TerminalPty, StopSignalsEndWith255AndPutTheTerminalBack) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    PtyRun run(PtyOptions{});
    ASSERT_TRUE(run.WaitFor("\x1b[?2026l")) << signal_number;
    run.Signal(signal_number);
    EXPECT_EQ(run.Finish(), 255) << signal_number;
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore())) << signal_number;
    const std::string& out = run.Output();
    const size_t leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << signal_number;
    EXPECT_EQ(out.substr(leave), "\x1b[?1049l") << signal_number;  // and nothing more
  }
}

TEST(TerminalPty, ACrashSignalPutsTheTerminalBackAndStillEndsTheProgram) {
  for (const int signal_number : {SIGSEGV, SIGABRT, SIGFPE}) {
    PtyRun run(PtyOptions{});
    ASSERT_TRUE(run.WaitFor("\x1b[?2026l")) << signal_number;
    run.Signal(signal_number);
    EXPECT_EQ(run.Finish(), 128 + signal_number);
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore())) << signal_number;
    const std::string& out = run.Output();
    EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?1049l") << signal_number;
    EXPECT_NE(out.rfind("\x1b]4;15;" + EntryColour(15)), std::string::npos) << signal_number;
  }
}

// The probe changes palette entry 1 before it has the answers: a crash while it waits puts
// the entry back too.
TEST(TerminalPty, ACrashDuringTheProbePutsTheProbedEntryBack) {
  PtyOptions options;
  options.answer = false;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[c"));
  run.Signal(SIGSEGV);
  EXPECT_EQ(run.Finish(), 128 + SIGSEGV);
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
  const std::string& out = run.Output();
  ASSERT_EQ(out.find("\x1b[?1049h"), std::string::npos) << "the probe ended before the signal";
  const size_t crash = out.rfind('\x18');  // the crash handler's first byte
  ASSERT_NE(crash, std::string::npos);
  EXPECT_EQ(out.substr(crash), "\x18\x1b]104;1\x1b\\");
}

TEST(TerminalPty, StoppedTheTerminalIsGivenBackAndContinuedItIsTakenAndRedrawn) {
  PtyRun run(PtyOptions{});
  ASSERT_TRUE(run.WaitFor("\x1b[?2026l"));
  run.Signal(SIGTSTP);
  ASSERT_TRUE(run.WaitForStop());
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
  const size_t stopped_at = run.Output().size();
  EXPECT_EQ(run.Output().substr(stopped_at - 8), "\x1b[?1049l");

  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitFor("\x1b[?1049h", stopped_at));
  ASSERT_TRUE(run.WaitFor("\x1b[2J", stopped_at));  // everything drawn again
  EXPECT_FALSE(SameModes(run.Modes(), run.ModesBefore()));
  run.Send("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
}

// A Ctrl-C still waiting when the closing text is written ends the program with 255 only
// when standard output is the terminal the intro runs in.
TEST(TerminalPty, ACtrlCWaitingAtTheEndGives255OnlyWhenStandardOutputIsThisTerminal) {
  const std::string path = ::testing::TempDir() + "/terminal_ctrl_c.txt";
  const struct {
    Output output;
    int exit_code;
  } cases[] = {
      {Output::kTerminal, 255}, {Output::kFile, 0}, {Output::kPipe, 0}, {Output::kOtherPty, 0}};
  for (const auto& c : cases) {
    PtyOptions options;
    options.output = c.output;
    options.standard_output = path;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor("\x1b[?2026l")) << int(c.output);
    run.Send("M");
    ASSERT_TRUE(run.WaitFor("programmed")) << int(c.output);
    run.Send("\r\x03");
    EXPECT_EQ(run.Finish(), c.exit_code) << int(c.output);
    if (c.output == Output::kPipe || c.output == Output::kOtherPty) {
      EXPECT_NE(run.StandardOutput().find("Coded by"), std::string::npos) << int(c.output);
    }
  }
}

// A second Ctrl-C within two seconds of the first is a stop request: exit code 255, the
// terminal put back and nothing written after it. One Ctrl-C, or two further apart, are the
// intro's keys: it goes on, and Esc ends it as usual.
TEST(TerminalPty, ASecondCtrlCWithinTwoSecondsStopsWith255AndPutsTheTerminalBack) {
  const struct {
    const char* what;
    std::string first;
    int pause_ms;  // then, after reading what the program sends this long
    std::string second;
    int exit_code;
  } cases[] = {
      {"twice, 0.3 s apart", "\x03", 300, "\x03", 255},
      {"twice in one read", "\x03\x03", 0, "", 255},
      {"once", "\x03", 500, "", 0},
      {"twice, 2.5 s apart", "\x03", 2500, "\x03", 0},
  };
  for (const auto& c : cases) {
    PtyRun run(PtyOptions{});
    ASSERT_TRUE(run.WaitFor("\x1b[?2026l")) << c.what;
    run.Send(c.first);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.pause_ms);
    run.WaitUntil([&] { return std::chrono::steady_clock::now() >= until; });
    run.Send(c.second);
    if (c.exit_code == 0) run.Send("\x1b");  // the intro went on: Esc ends it
    EXPECT_EQ(run.Finish(), c.exit_code) << c.what;
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore())) << c.what;
    const std::string& out = run.Output();
    const size_t leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << c.what;
    if (c.exit_code == 255) {
      EXPECT_EQ(out.substr(leave), "\x1b[?1049l") << c.what;  // and nothing more
    } else {
      EXPECT_NE(out.find("Coded by", leave), std::string::npos) << c.what;
    }
  }
}

// A terminal that stops reading at the end still gets the restore, after whatever it read
// of the frames.
TEST(TerminalPty, ATerminalThatStopsReadingStillGetsTheRestore) {
  PtyOptions options;
  options.answer_palette = false;  // 24-bit colour: every fade step redraws the picture
  options.environment = {"COLORTERM=truecolor"};
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[38;2;"));
  sleep(2);  // the terminal's buffer fills up
  run.Send("\x1b");
  sleep(3);  // longer than any wait of the program for it
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
  const std::string& out = run.Output();
  const size_t leave = out.rfind("\x1b[0m\x1b[?25h\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(out.find("\x1b[38;2;", leave), std::string::npos);     // no frame after it
  EXPECT_NE(out.find("\x1b[H\x1b[2J", leave), std::string::npos);  // then the text screen
}

// Under a shell with job control: stopped from outside (SIGSTOP, which the program cannot
// catch), the shell takes the terminal back; continued from outside it runs on in the
// background and must neither draw nor read there. When the terminal is its again, with `fg`'s
// SIGCONT or without one, it takes the terminal up: its modes, the graphics view and a whole
// repaint; Esc then ends it. The shell may also take the terminal while it runs.
TEST(TerminalPty, BehindTheShellItDrawsNothingAndInFrontItTakesTheTerminalAgain) {
  PtyOptions options;
  options.job_control = true;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[?2026l"));
  const struct {
    const char* how;
    bool stopped;    // SIGSTOP and SIGCONT from outside first, else the shell takes the terminal
    bool continued;  // the terminal is given back with a SIGCONT, as fg does
  } turns[] = {{"stopped, then fg", true, true},
               {"stopped, then given back without SIGCONT", true, false},
               {"taken while running, then fg", false, true},
               {"stopped, then fg again", true, true}};
  for (const auto& turn : turns) {
    if (turn.stopped) {
      run.Signal(SIGSTOP);
      ASSERT_TRUE(run.WaitForStop()) << turn.how;
      run.Signal(SIGCONT);
    } else {
      run.TakeTerminal();
    }
    run.ReadFor(300);  // what was on its way, and a frame that was begun when it lost the terminal
    const size_t behind = run.Output().size();
    run.ReadFor(1500);
    EXPECT_EQ(run.Output().size(), behind)
        << turn.how << ": drawn from behind the shell: " << run.Output().size() - behind
        << " bytes";
    EXPECT_TRUE(SameModes(run.Modes(), run.ShellModes())) << turn.how << ": the shell's modes";

    run.Foreground(turn.continued);
    EXPECT_TRUE(run.WaitFor("\x1b[?1049h", behind)) << turn.how;
    EXPECT_TRUE(run.WaitFor("\x1b[2J", behind)) << turn.how << ": not drawn anew";
    EXPECT_TRUE(run.WaitUntil([&] { return !SameModes(run.Modes(), run.ModesBefore()); }))
        << turn.how << ": not in raw mode again";
  }
  run.Send("\x1b");
  EXPECT_EQ(run.FinishOrStop(), 0);
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
}

// Stopped and continued from outside, and then ended from behind the shell, it puts the screen
// back but leaves the terminal's modes as the shell set them: its own are no longer there.
TEST(TerminalPty, EndedBehindTheShellItLeavesTheShellsModes) {
  PtyOptions options;
  options.job_control = true;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[?2026l"));
  run.Signal(SIGSTOP);
  ASSERT_TRUE(run.WaitForStop());
  run.Signal(SIGCONT);
  run.ReadFor(500);
  run.Signal(SIGTERM);
  EXPECT_EQ(run.FinishOrStop(), 255);
  EXPECT_TRUE(SameModes(run.Modes(), run.ShellModes()));
  EXPECT_NE(run.Output().rfind("\x1b[?1049l"), std::string::npos);
}

// Started in the background it never takes the terminal; a stop request ends it with 255
// instead of the terminal stopping it for setting modes.
TEST(TerminalPty, InTheBackgroundAStopRequestEndsWith255) {
  PtyOptions options;
  options.background_job = true;
  PtyRun run(options);
  usleep(500'000);
  run.Signal(SIGTERM);
  EXPECT_EQ(run.FinishOrStop(), 255);
  EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
  EXPECT_EQ(run.Output().find("\x1b[?1049h"), std::string::npos);
}

// Below 80 x 24 the request to enlarge the terminal fits any width and cuts no number, and
// down to 14 columns it says that Esc skips the intro; the intro waits for it, and Esc or
// Ctrl-C there leaves with 255 and the terminal as it was.
TEST(TerminalPty, ATooSmallTerminalWaitsWithTheRequestAndEscLeaves) {
  const struct {
    int columns, rows;
  } sizes[] = {{79, 24}, {120, 23}, {80, 23}, {60, 24}, {45, 20},
               {30, 24}, {20, 24},  {16, 10}, {14, 24}, {12, 24}};
  for (const auto [columns, rows] : sizes) {
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    PtyOptions options;
    options.columns = columns;
    options.rows = rows;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor("\x1b[2J\x1b[H")) << size;
    ASSERT_TRUE(run.WaitFor("80")) << size;
    usleep(300'000);
    run.WaitUntil([] { return true; });
    const std::string& out = run.Output();
    const size_t at = out.rfind("\x1b[2J\x1b[H") + 7;
    const std::string request = out.substr(at, out.find('\x1b', at) - at);
    EXPECT_LE(request.size(), size_t(columns)) << request;
    EXPECT_TRUE(request.find("80 x 24") != std::string::npos ||
                request.find("80x24") != std::string::npos)
        << request;
    if (columns >= 14) {
      EXPECT_NE(request.find("Esc"), std::string::npos) << request;
    }
    if (request.find("(now") != std::string::npos) {
      EXPECT_NE(request.find("(now " + size + ")"), std::string::npos) << request;
    }
    EXPECT_EQ(out.find("\x1b[?2026h"), std::string::npos) << size;  // no frame
    run.Send(columns > 20 ? "\x1b" : "\x03");                       // Esc or Ctrl-C
    EXPECT_EQ(run.Finish(), 255) << size;
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore())) << size;
    EXPECT_EQ(run.Output().substr(run.Output().size() - 8), "\x1b[?1049l") << size;
  }
}

// The lowest row (from 1) that a cursor move in `out` after `from` goes to; 0: none.
int LowestRowReached(const std::string& out, size_t from) {
  int lowest = 0;
  for (size_t at = out.find("\x1b[", from); at != std::string::npos;
       at = out.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < out.size() && (std::isdigit(uint8_t(out[end])) || out[end] == ';')) ++end;
    if (end < out.size() && out[end] == 'H' && end > at + 2) {
      lowest = std::max(lowest, std::atoi(out.c_str() + at + 2));
    }
  }
  return lowest;
}

// From 24 rows on the intro plays without asking: the picture and a smaller strip below it,
// nothing beyond the terminal's last row; on 30 rows the whole grid, and the layout follows
// each resize.
TEST(TerminalPty, On24To29RowsTheIntroPlaysAndFollowsResizes) {
  PtyOptions options;
  options.rows = 24;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitUntil([&] { return Count(run.Output(), "\x1b[?2026l") >= 30; }));
  EXPECT_EQ(run.Output().find("enlarge"), std::string::npos);
  EXPECT_EQ(LowestRowReached(run.Output(), 0), 24);
  const struct {
    int columns, rows, lowest;
  } resizes[] = {{80, 30, 30}, {90, 26, 26}, {80, 24, 24}, {100, 40, 35}};
  for (const auto& r : resizes) {
    const size_t resized_at = run.Output().size();
    run.Resize(r.columns, r.rows);
    ASSERT_TRUE(run.WaitFor("\x1b[2J", resized_at)) << r.rows;
    const size_t cleared = run.Output().find("\x1b[2J", resized_at);
    ASSERT_TRUE(run.WaitUntil([&] {
      return Count(run.Output().substr(cleared), "\x1b[?2026l") >= 10;
    })) << r.rows;
    EXPECT_EQ(LowestRowReached(run.Output(), cleared), r.lowest) << r.rows;
  }
  run.Send("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_NE(run.Output().find("Coded by : Riri, Rezovudav", run.Output().rfind("\x1b[?1049l")),
            std::string::npos);
}

// The red component of palette entry 1 in the last fade frame of `out` that sets it.
int LastEntry1(const std::string& out, size_t before = std::string::npos) {
  const size_t at = out.rfind("\x1b]4;1;rgb:", before);
  return at == std::string::npos ? -1 : std::stoi(out.substr(at + 10, 2), nullptr, 16);
}

// Made too small during the fades, the intro pauses: nothing is drawn and the PC's clock
// stands still, so the fade goes on where it stopped. The request is in the terminal's own
// colours: its palette and default background are back before the request is written (dark
// text on a light background stays readable).
TEST(TerminalPty, ATooSmallTerminalPausesTheIntroWhereItWas) {
  PtyOptions options;
  options.background = "rgb:ffff/ffff/ffff";
  PtyRun run(options);
  ASSERT_TRUE(run.WaitUntil([&] { return Count(run.Output(), "\x1b]4;1;rgb:") >= 10; }));
  const size_t resized_at = run.Output().size();
  run.Resize(60, 20);
  ASSERT_TRUE(run.WaitFor("enlarge", resized_at));
  const size_t paused_at = run.Output().size();
  const size_t request = run.Output().find("enlarge", resized_at);
  const size_t last_frame = run.Output().rfind("\x1b[?2026l", request);
  const std::string pause = run.Output().substr(last_frame, request - last_frame);
  EXPECT_NE(pause.find("\x1b]11;rgb:ffff/ffff/ffff"), std::string::npos) << pause;
  EXPECT_NE(pause.find("\x1b]4;1;"), std::string::npos) << pause;
  EXPECT_LT(pause.find("\x1b]11;"), pause.find("\x1b[0m\x1b[2J")) << pause;
  const int before = LastEntry1(run.Output(), last_frame);
  sleep(2);  // 60 fade steps of about 4 each
  run.WaitUntil([] { return true; });
  EXPECT_EQ(run.Output().find("\x1b]4;", paused_at), std::string::npos);
  run.Resize(80, 30);
  ASSERT_TRUE(run.WaitFor("\x1b]4;1;rgb:", paused_at));
  const size_t resumed_at = run.Output().find("\x1b]4;1;rgb:", paused_at);
  const int after = LastEntry1(run.Output(), resumed_at);
  EXPECT_GE(before, after);
  EXPECT_LE(before - after, 20) << before << " then " << after;
  run.Send("\x1b");
  EXPECT_EQ(run.Finish(), 0);
}

// ADINTRO_END_AFTER ends the intro without a key, with the closing text and exit code 0. Its
// time counts from the start, a pause included: a terminal that stays too small gets the end
// too, and one made large enough again plays on only up to the end.
TEST(TerminalPty, EndAfterEndsWithoutAKeyAndAPauseCountsToo) {
  PtyOptions options;
  options.environment = {"ADINTRO_END_AFTER=2"};
  {
    PtyRun run(options);
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
    EXPECT_NE(run.Output().find("Coded by : Riri, Rezovudav", run.Output().rfind("\x1b[?1049l")),
              std::string::npos);
    EXPECT_GE(Count(run.Output(), "\x1b[?2026h"), 30u);  // two seconds of the fades
  }
  options.columns = 60;
  options.rows = 20;
  {
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor("enlarge"));
    EXPECT_EQ(run.FinishOrStop(), 0);  // within 20 s, not for ever
    EXPECT_TRUE(SameModes(run.Modes(), run.ModesBefore()));
    EXPECT_EQ(run.Output().find("\x1b[?2026h"), std::string::npos);  // never a frame
    EXPECT_NE(run.Output().find("Coded by : Riri, Rezovudav", run.Output().rfind("\x1b[?1049l")),
              std::string::npos);
  }
  // 100 frames of the fades shown (1.7 s at least), then 2.5 s paused: less than a second left.
  options.environment = {"ADINTRO_END_AFTER=5"};
  options.columns = 80;
  options.rows = 30;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitUntil([&] { return Count(run.Output(), "\x1b[?2026h") >= 100; }));
  run.Resize(60, 20);
  ASSERT_TRUE(run.WaitFor("enlarge"));
  usleep(2'500'000);
  run.WaitUntil([] { return true; });
  const size_t resumed_at = run.Output().size();
  run.Resize(80, 30);
  EXPECT_EQ(run.Finish(), 0);
  // Without the pause counted, the fades would run 3.3 s more: about 200 frames.
  EXPECT_LT(Count(run.Output().substr(resumed_at), "\x1b[?2026h"), 80u);
  EXPECT_NE(run.Output().find("Coded by : Riri, Rezovudav", resumed_at), std::string::npos);
}

TEST(TerminalPty, SettingsAndTheLocale) {
  // ADINTRO_COLOURS forces the colour mode; palette without answers resets the entries.
  const struct {
    const char* setting;
    bool answer_palette;
    const char* expected;
  } modes[] = {{"ADINTRO_COLOURS=24bit", true, "\x1b[38;2;"},
               {"ADINTRO_COLOURS=256", true, "\x1b[38;5;"},
               {"ADINTRO_COLOURS=palette", false, "\x1b]4;1;rgb:"}};
  for (const auto& m : modes) {
    PtyOptions options;
    options.environment = {m.setting};
    options.answer_palette = m.answer_palette;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor(m.expected)) << m.setting;
    run.Send("\x1b");
    EXPECT_EQ(run.Finish(), 0) << m.setting;
    if (!m.answer_palette) {
      EXPECT_NE(run.Output().find("\x1b]104;15\x1b\\"), std::string::npos) << m.setting;
    }
  }
  // Each way of drawing the dots can be forced; the intro plays and ends as ever.
  for (const char* setting :
       {"ADINTRO_GRAPHICS=kitty", "ADINTRO_GRAPHICS=sixel", "ADINTRO_GRAPHICS=braille"}) {
    PtyOptions options;
    options.environment = {setting};
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor("\x1b[?2026l")) << setting;
    run.Send("\x1b");
    EXPECT_EQ(run.Finish(), 0) << setting;
  }
  // A bad value and a terminal without cursor addressing: one line, nothing else sent.
  const struct {
    const char* setting;
    int exit_code;
    const char* says;
  } refusals[] = {
      {"ADINTRO_COLOURS=16\x1b]0;pwned\x07", 2,
       "adintro: ADINTRO_COLOURS must be palette, 24bit or 256, not \"16\\x1b]0;pwned\\x07\"\r\n"},
      {"ADINTRO_GRAPHICS=png\x1b]0;pwned\x07", 2,
       "adintro: ADINTRO_GRAPHICS must be kitty, sixel or braille, not "
       "\"png\\x1b]0;pwned\\x07\"\r\n"},
      {"ADINTRO_GRAPHICS=Kitty", 2, "ADINTRO_GRAPHICS must be kitty, sixel or braille"},
      {"TERM=dumb", 1, "TERM=dumb"}};
  for (const auto& r : refusals) {
    PtyOptions options;
    options.environment = {r.setting};
    PtyRun run(options);
    EXPECT_EQ(run.Finish(), r.exit_code) << r.setting;
    const std::string& out = run.Output();
    EXPECT_NE(out.find(r.says), std::string::npos) << out;
    EXPECT_EQ(Count(out, "\n"), 1u) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;  // the user's ESC is quoted
  }
  // Outside UTF-8 nothing above 7Fh is written, the closing picture neither.
  PtyOptions options;
  options.environment = {"LANG=C"};
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[?2026l"));
  run.Send("M");
  ASSERT_TRUE(run.WaitFor("programmed"));
  run.Send("\r");
  EXPECT_EQ(run.Finish(), 0);
  const std::string& out = run.Output();
  EXPECT_NE(out.find("+--"), std::string::npos);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return uint8_t(c) < 0x80; }));
}

TEST(TerminalPty, WithoutATerminalOrADisplayItSaysSoInOneLineAndExitsWith1) {
  ChildOptions options;
  options.new_session = true;  // no controlling terminal
  options.input = options.output = Handle::kNull;
  options.error = Handle::kPipe;
  options.environment = {
      {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"ADINTRO_HOST", std::nullopt}};
  Child child;
  ASSERT_TRUE(child.Start({kBinary}, options));
  EXPECT_EQ(child.Wait(), 1);
  const std::string& message = child.Error();
  EXPECT_EQ(Count(message, "\n"), 1u) << message;
  EXPECT_EQ(message.rfind("adintro: ", 0), 0u) << message;
  EXPECT_NE(message.find("terminal"), std::string::npos) << message;
}

}  // namespace

// The width and height in a kitty transmission's PNG: its IHDR lies in the first 24 bytes, the
// first 32 characters of the payload.
std::pair<int, int> KittyImageSize(const std::string& out, size_t transmission) {
  const size_t payload = out.find(';', transmission) + 1;
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = payload; i < payload + 32 && i < out.size(); ++i) {
    bits = bits << 6 | uint32_t(alphabet.find(out[i]));
    if ((count += 6) >= 8) bytes.push_back(uint8_t(bits >> (count -= 8)));
  }
  if (bytes.size() < 24) return {0, 0};
  auto at = [&](size_t i) {
    return int(bytes[i]) << 24 | int(bytes[i + 1]) << 16 | int(bytes[i + 2]) << 8 | bytes[i + 3];
  };
  return {at(16), at(20)};
}

// The strip's image in a terminal with kitty's graphics protocol: on the strip's first cell,
// the terminal's pixels of its cells; after a resize the cell's size is asked again and the
// image placed anew at the size answered; the pause and the end take it off the terminal.
TEST(TerminalPty, TheKittyImageFollowsResizesAndGoesOnEveryWayOut) {
  PtyOptions options;
  options.kitty = "OK";
  options.pixels.cell = {9, 18};
  PtyRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b_Ga=T"));
  const size_t first = run.Output().find("\x1b_Ga=T");
  EXPECT_EQ(run.Output().rfind("\x1b[22;1H", first), first - 7);
  EXPECT_EQ(KittyImageSize(run.Output(), first), std::make_pair(720, 162));

  const size_t resized = run.Output().size();
  run.Resize(100, 40);
  ASSERT_TRUE(run.WaitFor("\x1b[16t\x1b[14t", resized));
  const size_t asked = run.Output().size();
  run.Send("\x1b[6;20;10t");
  ASSERT_TRUE(run.WaitUntil([&] {
    const size_t at = run.Output().find("\x1b[27;11H\x1b_Ga=T", asked);
    return at != std::string::npos && KittyImageSize(run.Output(), at + 8).first == 800;
  }));
  const size_t placed = run.Output().find("\x1b[27;11H\x1b_Ga=T", asked) + 8;
  EXPECT_EQ(KittyImageSize(run.Output(), placed), std::make_pair(800, 180));

  const size_t before_pause = run.Output().size();
  run.Resize(60, 20);
  ASSERT_TRUE(run.WaitFor("enlarge", before_pause));
  const size_t erase = run.Output().find("\x1b_Ga=d,d=I,i=", before_pause);
  EXPECT_LT(erase, run.Output().find("enlarge", before_pause));

  run.Resize(80, 30);
  run.Send("\x1b");
  EXPECT_EQ(run.Finish(), 0);
  const std::string& out = run.Output();
  const size_t last_image = out.rfind("\x1b_Ga=T");
  const size_t deleted = out.find("\x1b_Ga=d,d=I,i=", last_image);
  ASSERT_NE(deleted, std::string::npos);
  EXPECT_LT(deleted, out.find("\x1b[?1049l", last_image));
}

// A sixel image that reaches the terminal's last row scrolls the screen, so sixel needs a row
// below the grid; a terminal that says nothing of images, or a forced braille, gets braille.
TEST(TerminalPty, TheStripIsAnImageOnlyWhereTheTerminalCanShowIt) {
  const struct {
    bool sixel;
    std::string kitty, forced;
    int rows;
    bool image;
  } cases[] = {
      {true, "", "", 32, true},
      {true, "", "", 30, false},
      {false, "", "", 32, false},
      {false, "OK", "braille", 32, false},
      {false, "ENOTSUPPORTED:", "", 32, false},
  };
  for (const auto& c : cases) {
    PtyOptions options;
    options.sixel = c.sixel;
    options.kitty = c.kitty;
    options.pixels.cell = {10, 20};
    options.rows = c.rows;
    if (!c.forced.empty()) options.environment = {"ADINTRO_GRAPHICS=" + c.forced};
    PtyRun run(options);
    // The first frames, with the picture's first characters and the fades' first steps.
    ASSERT_TRUE(run.WaitFor("\x1b[?1049h"));
    sleep(1);
    run.Send("\x1b");
    EXPECT_EQ(run.Finish(), 0);
    const bool image = run.Output().find("\x1bP0;1;0q") != std::string::npos ||
                       run.Output().find("\x1b_Ga=T") != std::string::npos;
    EXPECT_EQ(image, c.image) << "sixel " << c.sixel << ", kitty " << c.kitty << ", forced "
                              << c.forced << ", " << c.rows << " rows";
  }
}

// Whatever a terminal answers of its sizes (a cell, the text area, the device's pixels: too
// large, zero, negative, overlong, malformed, over and over), the intro plays its animation at
// its usual size and ends after Esc as usual: the strip as an image up to the largest cell,
// braille beyond it. Its peak memory and CPU during three seconds of the animation are
// printed, beside a plain terminal's.
TEST(TerminalPty, HostileSizeAnswersLeaveTheIntroAtItsUsualSize) {
  HostileTerminal plain = {"plain: a cell of 8 x 16, sixel", ImageTerminal(false, "\x1b[6;16;8t")};
  plain.image = true;
  std::vector<HostileTerminal> terminals = HostileTerminals();
  terminals.insert(terminals.begin(), plain);
  int64_t plain_peak_kb = 0;
  for (const HostileTerminal& t : terminals) {
    PtyOptions options;
    options.columns = 80;
    options.rows = 31;  // a row below the grid, which sixel needs
    options.kitty = t.answers.kitty;
    options.sixel = t.answers.sixel;
    options.raw_replies = t.answers.raw_replies;
    options.pixel_width = t.pixel_width;
    options.pixel_height = t.pixel_height;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitFor("\x1b[?1049h")) << t.name;
    const size_t started = run.Output().size();
    run.Send("x");  // the fades cut short: the dots turn
    const double start = SteadySeconds();
    const int64_t cpu_start = CpuNanoseconds(run.Job());
    run.WaitUntil([&] { return SteadySeconds() > start + 3; });
    const double cpu_share =
        double(CpuNanoseconds(run.Job()) - cpu_start) / 1e9 / (SteadySeconds() - start);
    const int64_t peak_kb = PeakKilobytes(run.Job());
    EXPECT_GT(peak_kb, 0) << t.name << ": no longer running";
    run.Send("\x1b");
    EXPECT_EQ(run.Finish(), 0) << t.name;
    const std::string out = run.Output().substr(started);
    EXPECT_NE(out.find("Coded by : Riri, Rezovudav"), std::string::npos) << t.name;
    const bool image =
        out.find("\x1bP0;1;0q") != std::string::npos || out.find("\x1b_Ga=T") != std::string::npos;
    EXPECT_EQ(image, t.image) << t.name;
    bool braille = false;  // U+2800 to U+28FF
    for (size_t at = out.find('\xE2'); at != std::string::npos && at + 1 < out.size() && !braille;
         at = out.find('\xE2', at + 1)) {
      braille = uint8_t(out[at + 1]) >= 0xA0 && uint8_t(out[at + 1]) <= 0xA3;
    }
    EXPECT_TRUE(image || braille) << t.name;
    if (plain_peak_kb == 0) plain_peak_kb = peak_kb;
    // The largest cell's image and its encoding take a few megabytes more than the plain one.
    EXPECT_LT(peak_kb, plain_peak_kb + 24 * 1024) << t.name;
    std::printf("%-52s peak %6.1f MB, CPU %5.1f %% of a core\n", t.name, double(peak_kb) / 1024,
                cpu_share * 100);
  }
}
