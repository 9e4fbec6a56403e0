// The board's greeting end to end: OpenSSH's sshd on 127.0.0.1 with the example configuration
// of packaging/examples (its user, programs and end time put in), keys made for the test,
// and a caller `ssh -tt` on a pseudo-terminal that the test plays the terminal of. The test
// logs in as the user it runs as (root in CI), which the test's own part of the configuration
// lets in with a key only. Skipped only when OpenSSH's programs are missing or sshd cannot
// run here at all.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/hostile_terminals.h"
#include "tests/support/process.h"
#include "tests/support/process_use.h"
#include "tests/support/ssh_caller.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSshd[] = "/usr/sbin/sshd";  // sshd re-executes itself: an absolute path
constexpr char kBoardSays[] = "board: started as ";
// In the sanitizer build, LeakSanitizer's check at exit stops the process with ptrace, and the
// SIGCONT that comes with the hang-up of a caller's terminal can cancel that stop: the check
// then waits for it for ever and the process never ends (seen in 2 of 12 hang-ups, none of 12
// without the check). The check still runs in every other test; a plain build ignores this.
constexpr char kNoLeakCheckAtExit[] = "export ASAN_OPTIONS=detect_leaks=0\n";
constexpr char kClosingLine[] = "Coded by : Riri, Rezovudav";

void WriteFile(const fs::path& path, const std::string& text, fs::perms mode) {
  std::ofstream(path) << text;
  fs::permissions(path, mode);
}

// Replaces the one `from` in `text`; false when it is not there exactly once.
bool ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// A port on 127.0.0.1 that was free a moment ago.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);
  return bound ? ntohs(address.sin_port) : -1;
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// The processes whose environment holds `entry` (NAME=value).
std::vector<pid_t> ProcessesWith(const std::string& entry) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (const dirent* e = proc ? readdir(proc) : nullptr) {
    const pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    const std::string environment = ReadFile("/proc/" + std::to_string(pid) + "/environ");
    std::istringstream variables(environment);
    for (std::string variable; std::getline(variables, variable, '\0');) {
      if (variable == entry) found.push_back(pid);
    }
  }
  if (proc) closedir(proc);
  return found;
}

bool IsBraille(const std::string& s, size_t at) {
  return at + 2 < s.size() && uint8_t(s[at]) == 0xE2 && uint8_t(s[at + 1]) >= 0xA0 &&
         uint8_t(s[at + 1]) <= 0xA3;
}

// Where the first braille pattern (a cell of the dots) is in `s`, from `from`.
size_t FindBraille(const std::string& s, size_t from = 0) {
  for (size_t at = s.find('\xE2', from); at != std::string::npos; at = s.find('\xE2', at + 1)) {
    if (IsBraille(s, at)) return at;
  }
  return std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// sshd with the example's Match block, started once for all the tests here.
class SshGreeting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* program : {kSshd, "/usr/bin/ssh", "/usr/bin/ssh-keygen"}) {
      if (access(program, X_OK) != 0) {
        skip_ = std::string(program) + " is not installed (Debian: openssh-server, -client)";
        return;
      }
    }
    dir_ = fs::path(::testing::TempDir()) / ("ssh_greeting." + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* key : {"host_key", "caller_key"}) {
      const ProcessResult made = RunProcess(
          {"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (dir_ / key).string()});
      if (made.exit_code != 0) {
        setup_failure_ = "ssh-keygen: " + made.standard_error;
        return;
      }
    }
    fs::copy_file(dir_ / "caller_key.pub", dir_ / "authorized_keys");
    // sshd running as root wants its empty folder for the unprivileged part of a session, as
    // the package's service makes it at its start.
    if (geteuid() == 0) fs::create_directories("/run/sshd");
    const passwd* me = getpwuid(geteuid());
    if (!me) {
      setup_failure_ = "no user name for this user";
      return;
    }
    user_ = me->pw_name;
  }

  static void TearDownTestSuite() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(setup_failure_, "");
    fs::remove(dir_ / "intro_exit");
  }

  // A caller of a server whose greeting ends after `end_after` seconds.
  void Connect(const std::string& end_after, Child& caller) {
    Serve(end_after);
    if (!HasFatalFailure() && !IsSkipped()) {
      ASSERT_TRUE(Call(caller));
    }
  }

  // sshd reads its configuration once, at its start: one server for each end time.
  void Serve(const std::string& end_after) {
    std::string error;
    for (int attempt = 0; attempt < 3 && port_ < 0; ++attempt) {
      if (!StartServer(end_after, error)) break;
    }
    if (port_ < 0 && error.rfind("sshd cannot run here", 0) == 0) GTEST_SKIP() << error;
    ASSERT_GT(port_, 0) << error;
  }

  // The example's Match block for `user` and the end after `seconds`, the intro run through a
  // script that notes its exit code, the board a script that says it started.
  bool WriteGreeting(const std::string& user, const std::string& seconds, std::string& error) {
    std::string greeting =
        ReadFile(fs::path(ADINTRO_SOURCE_DIR) / "packaging/examples" / "adintro-greeting.conf");
    if (!ReplaceOnce(greeting, "Match User bbs", "Match User " + user) ||
        !ReplaceOnce(greeting, "/usr/bin/adintro", (dir_ / "intro").string()) ||
        !ReplaceOnce(greeting, "/usr/local/bin/board", (dir_ / "board").string()) ||
        !ReplaceOnce(greeting, "ADINTRO_END_AFTER=60", "ADINTRO_END_AFTER=" + seconds)) {
      error = "the example's user, programs or end time are not where the test looks";
      return false;
    }
    WriteFile(dir_ / "greeting.conf", greeting, fs::perms(0644));
    WriteFile(dir_ / "intro",
              "#!/bin/sh\n"
              "export GREETING_TEST_SESSION=" +
                  dir_.string() + "\n" + kNoLeakCheckAtExit + ADINTRO_BINARY +
                  "\n"
                  "code=$?\n"
                  "echo $code > " +
                  (dir_ / "intro_exit").string() +
                  "\n"
                  "exit $code\n",
              fs::perms(0755));
    WriteFile(dir_ / "board", std::string("#!/bin/sh\necho \"") + kBoardSays + "$(id -un)\"\n",
              fs::perms(0755));
    return true;
  }

  // Starts sshd on a free port. True also when the port was taken meanwhile, with no server
  // (port_ stays -1); false with the reason in `error` when sshd can't be started.
  bool StartServer(const std::string& end_after, std::string& error) {
    if (!WriteGreeting(user_, end_after, error)) return false;
    const int port = FreePort();
    // The example comes first, as Debian's sshd_config includes sshd_config.d/ at its start.
    WriteFile(dir_ / "sshd_config",
              "Include " + (dir_ / "greeting.conf").string() +
                  "\n"
                  "Port " +
                  std::to_string(port) +
                  "\n"
                  "ListenAddress 127.0.0.1\n"
                  "HostKey " +
                  (dir_ / "host_key").string() +
                  "\n"
                  "PidFile none\n"
                  "AuthorizedKeysFile " +
                  (dir_ / "authorized_keys").string() +
                  "\n"
                  "StrictModes no\n"
                  "UsePAM no\n"
                  "PermitRootLogin prohibit-password\n"
                  "PasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\n",
              fs::perms(0644));
    const std::string config = (dir_ / "sshd_config").string();
    // A configuration that sshd refuses is a fault of the example.
    const ProcessResult checked = RunProcess({kSshd, "-t", "-f", config});
    if (checked.exit_code != 0) {
      error = "sshd -t: " + checked.standard_error;
      return false;
    }
    server_ = std::make_unique<Child>();
    ChildOptions options = Detached();
    options.error = Handle::kPipe;
    if (!server_->Start({kSshd, "-D", "-e", "-f", config}, options)) {
      error = "sshd cannot run here: no process";
      return false;
    }
    for (int i = 0; i < 200 && !Accepts(port); ++i) {
      if (!server_->Read(50)) break;  // it ended
    }
    if (!Accepts(port)) {
      const std::string log = server_->Error();
      server_.reset();
      if (log.find("Address already in use") != std::string::npos) return true;
      error = "sshd cannot run here: " + log;
      return false;
    }
    port_ = port;
    WriteFile(dir_ / "known_hosts",
              "[127.0.0.1]:" + std::to_string(port) + " " + ReadFile(dir_ / "host_key.pub"),
              fs::perms(0644));
    return true;
  }

  // A caller: `ssh -tt` on an 80 x 30 pseudo-terminal in a UTF-8 locale, or on `terminal`.
  bool Call(Child& caller, const ChildOptions& terminal = CallerTerminal()) {
    return caller.Start(SshCallerCommand(port_, user_, (dir_ / "caller_key").string(),
                                         (dir_ / "known_hosts").string()),
                        terminal);
  }

  // Reads what the caller's terminal gets until `condition` holds (answering the intro's
  // queries as a terminal with a palette does, or as `answers_` says) or 30 s pass.
  bool ReadUntil(Child& caller, const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > limit || !caller.Read(50)) return condition();
      if (!answered_ && caller.Received().find("\x1b[c") != std::string::npos) {
        answered_ = true;
        caller.Write(answers_ ? Answer(caller.Received(), *answers_) : PaletteTerminalAnswer());
      }
    }
    return true;
  }

  // The picture, then, once a key has cut the fades short, the dots.
  void PlayToTheDots(Child& caller) {
    const std::string& out = caller.Received();
    ASSERT_TRUE(ReadUntil(caller, [&] { return out.find("┌") != std::string::npos; })) << out;
    EXPECT_EQ(FindBraille(out), std::string::npos);  // no dots in the fades
    caller.Write("x");
    ASSERT_TRUE(ReadUntil(caller, [&] { return FindBraille(out) != std::string::npos; }));
    EXPECT_GT(FindBraille(out), out.find("┌"));
  }

  // The closing text on the caller's terminal, the intro's exit code 0, then the board.
  void ExpectClosedThenBoard(const std::string& out) {
    const size_t closing = out.find(kClosingLine);
    ASSERT_NE(closing, std::string::npos)
        << out.substr(out.size() - std::min<size_t>(out.size(), 400));
    EXPECT_NE(out.find(kBoardSays + user_, closing), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "intro_exit"), "0\n");
  }

  static inline std::string skip_, setup_failure_, user_;
  static inline fs::path dir_;
  std::unique_ptr<Child> server_;  // killed when the test ends; sessions end by themselves
  int port_ = -1;
  bool answered_ = false;  // the intro's queries
  std::optional<TerminalAnswers> answers_;
};

TEST_F(SshGreeting, TheIntroPlaysEscEndsItAndTheBoardFollows) {
  Child caller;
  Connect("60", caller);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(PlayToTheDots(caller));
  caller.Write("\x1b");
  EXPECT_EQ(caller.Wait(30), 0);
  ExpectClosedThenBoard(caller.Received());
}

// A caller at 80 x 24, the default of most terminals, gets the intro on those rows (the picture
// from the top row, the dots below it), and Esc takes them on to the board.
TEST_F(SshGreeting, ACallerAt80By24GetsTheIntroAndThenTheBoard) {
  Serve("60");
  if (HasFatalFailure() || IsSkipped()) return;
  ChildOptions terminal = CallerTerminal();
  terminal.rows = 24;
  Child caller;
  ASSERT_TRUE(Call(caller, terminal));
  ASSERT_NO_FATAL_FAILURE(PlayToTheDots(caller));
  const std::string& out = caller.Received();
  EXPECT_EQ(out.find("enlarge"), std::string::npos) << "the caller was asked to enlarge";
  // Nothing is placed below the terminal's last row.
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
    int row = 0, column = 0;
    char end = 0;
    if (std::sscanf(out.c_str() + at, "\x1b[%d;%d%c", &row, &column, &end) == 3 && end == 'H') {
      ASSERT_LE(row, 24) << out.substr(at, 12);
    }
  }
  caller.Write("\x1b");
  EXPECT_EQ(caller.Wait(30), 0);
  ExpectClosedThenBoard(out);
}

// With no key at all the end after 3 s closes the intro during its fades, as an Esc would.
TEST_F(SshGreeting, TheEndAfterATimeClosesTheIntroWithoutAKey) {
  Child caller;
  Connect("3", caller);
  if (HasFatalFailure() || IsSkipped()) return;
  ReadUntil(caller, [] { return false; });  // to the end of the session
  EXPECT_EQ(caller.Wait(30), 0);
  const std::string& out = caller.Received();
  ExpectClosedThenBoard(out);
  // Three seconds of fades came first: a frame every two retraces.
  EXPECT_GE(Count(out.substr(0, out.find(kClosingLine)), "\x1b[?2026h"), 30u);
}

// A caller whose connection goes during the animation leaves no process of the greeting.
TEST_F(SshGreeting, ACallerWhoHangsUpLeavesNoProcessBehind) {
  Child caller;
  Connect("60", caller);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_NO_FATAL_FAILURE(PlayToTheDots(caller));
  const std::string session = "GREETING_TEST_SESSION=" + dir_.string();
  const std::vector<pid_t> greeting = ProcessesWith(session);
  bool intro_seen = false;
  for (const pid_t pid : greeting) {
    std::error_code error;
    intro_seen |= fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
                  fs::canonical(ADINTRO_BINARY);
  }
  ASSERT_TRUE(intro_seen) << greeting.size() << " processes of the session";

  kill(caller.Pid(), SIGKILL);  // the caller's end of the connection goes without a word
  caller.Wait(10);
  std::vector<pid_t> left = ProcessesWith(session);
  for (int i = 0; i < 100 && !left.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    left = ProcessesWith(session);
  }
  EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << left[0];
}

// The intro of a session of this test, as sshd started it; 0 if there is none.
pid_t IntroOfSession(const std::string& session) {
  for (const pid_t pid : ProcessesWith(session)) {
    std::error_code error;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
        fs::canonical(ADINTRO_BINARY)) {
      return pid;
    }
  }
  return 0;
}

// A caller's terminal is untrusted: whatever it answers of its sizes, and whatever pixel size
// its ssh passes on, the intro plays at its usual size, Esc ends it and the board follows. Its
// peak memory and CPU during three seconds of the animation are printed, beside a plain
// caller's.
TEST_F(SshGreeting, HostileCallersTerminalsLeaveTheIntroAtItsUsualSize) {
  Serve("60");
  if (HasFatalFailure() || IsSkipped()) return;
  HostileTerminal plain = {"plain: a cell of 8 x 16, kitty", ImageTerminal(true, "\x1b[6;16;8t")};
  plain.image = true;
  std::vector<HostileTerminal> terminals = HostileTerminals();
  terminals.insert(terminals.begin(), plain);
  const std::string session = "GREETING_TEST_SESSION=" + dir_.string();
  int64_t plain_peak_kb = 0;
  for (const HostileTerminal& t : terminals) {
    fs::remove(dir_ / "intro_exit");
    answered_ = false;
    answers_ = t.answers;
    // A row below the grid, which sixel needs; ssh passes on the size in pixels.
    ChildOptions terminal = CallerTerminal();
    terminal.rows = 31;
    terminal.pixel_width = t.pixel_width;
    terminal.pixel_height = t.pixel_height;
    Child caller;
    ASSERT_TRUE(Call(caller, terminal)) << t.name;
    const std::string& out = caller.Received();
    ASSERT_TRUE(ReadUntil(caller, [&] { return out.find("┌") != std::string::npos; })) << t.name;
    const pid_t intro = IntroOfSession(session);
    ASSERT_GT(intro, 0) << t.name;
    caller.Write("x");  // the fades cut short: the dots turn
    const double start = SteadySeconds();
    const int64_t cpu_start = CpuNanoseconds(intro);
    ReadUntil(caller, [&] { return SteadySeconds() > start + 3; });
    const double cpu_share =
        double(CpuNanoseconds(intro) - cpu_start) / 1e9 / (SteadySeconds() - start);
    const int64_t peak_kb = PeakKilobytes(intro);
    EXPECT_GT(peak_kb, 0) << t.name << ": no longer running";
    caller.Write("\x1b");
    EXPECT_EQ(caller.Wait(30), 0) << t.name;
    ExpectClosedThenBoard(out);
    const bool image =
        out.find("\x1bP0;1;0q") != std::string::npos || out.find("\x1b_Ga=T") != std::string::npos;
    EXPECT_EQ(image, t.image) << t.name;
    EXPECT_TRUE(image || FindBraille(out) != std::string::npos) << t.name;
    if (plain_peak_kb == 0) plain_peak_kb = peak_kb;
    // The largest cell's image and its encoding take a few megabytes more than the plain one.
    EXPECT_LT(peak_kb, plain_peak_kb + 24 * 1024) << t.name;
    std::printf("%-52s peak %6.1f MB, CPU %5.1f %% of a core\n", t.name, double(peak_kb) / 1024,
                cpu_share * 100);
  }
}

}  // namespace
