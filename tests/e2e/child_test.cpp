// The child-process harness that the pty tests and bench/measure stand on, driven with small
// shell scripts: what the child finds (terminal, size, modes, environment, handles) and what
// the parent sees (bytes, keys, resizes, exit codes, time-outs).
#include "tests/support/child.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

namespace {

ChildOptions OnTerminal(int columns, int rows, bool raw = false) {
  ChildOptions options;
  options.terminal = true;
  options.columns = columns;
  options.rows = rows;
  options.raw = raw;
  return options;
}

// Reads until `part` has come, for up to five seconds.
bool ReadUntil(Child& child, const std::string& part) {
  for (int i = 0; i < 100; ++i) {
    if (child.Received().find(part) != std::string::npos) return true;
    child.Read(50);
  }
  return child.Received().find(part) != std::string::npos;
}

TEST(Child, OnATerminalOfItsSizeAndModesWithTheEnvironmentChanged) {
  setenv("ADINTRO_CHILD_TEST_GONE", "1", 1);
  for (const bool raw : {false, true}) {
    ChildOptions options = OnTerminal(77, 33, raw);
    options.environment = {{"ADINTRO_CHILD_TEST", "set"},
                           {"ADINTRO_CHILD_TEST_GONE", std::nullopt}};
    Child child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c",
                             "tty -s && stty size && echo \"$ADINTRO_CHILD_TEST "
                             "${ADINTRO_CHILD_TEST_GONE:-unset}\""},
                            options));
    EXPECT_EQ(child.Wait(10), 0) << raw;
    // A cooked terminal turns each newline into CR LF; a raw one passes the bytes as written.
    EXPECT_EQ(child.Received(), raw ? "33 77\nset unset\n" : "33 77\r\nset unset\r\n");
  }
  unsetenv("ADINTRO_CHILD_TEST_GONE");
}

TEST(Child, KeysAndResizesReachTheChild) {
  Child child;
  ASSERT_TRUE(child.Start({"/bin/sh", "-c",
                           "trap 'stty size' WINCH; echo ready; read line; echo \"got $line\"; "
                           "while :; do sleep 0.05; done"},
                          OnTerminal(80, 24)));
  ASSERT_TRUE(ReadUntil(child, "ready"));
  child.Write("abc\r");
  ASSERT_TRUE(ReadUntil(child, "got abc"));
  child.Resize(100, 40);
  EXPECT_TRUE(ReadUntil(child, "40 100"));
}

TEST(Child, ExitCodesSignalsAndTimeOuts) {
  const struct {
    const char* script;
    std::optional<int> code;
  } cases[] = {{"exit 3", 3}, {"kill -TERM $$", 128 + SIGTERM}, {"sleep 10", std::nullopt}};
  for (const auto& c : cases) {
    pid_t pid = -1;
    {
      Child child;
      ASSERT_TRUE(child.Start({"/bin/sh", "-c", c.script}, Detached()));
      pid = child.Pid();
      EXPECT_EQ(child.Wait(c.code ? 10 : 0.3), c.code) << c.script;
    }
    // Gone with its Child, killed if it still ran, and reaped.
    EXPECT_EQ(kill(pid, 0), -1) << c.script;
    EXPECT_EQ(errno, ESRCH) << c.script;
  }
  Child missing;
  ASSERT_TRUE(missing.Start({"/no/such/program"}, Detached()));
  EXPECT_EQ(missing.Wait(10), 127);
}

TEST(Child, PipesBesideTheTerminal) {
  ChildOptions options = OnTerminal(80, 24);
  options.output = options.error = Handle::kPipe;
  Child child;
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo out; echo err >&2"}, options));
  EXPECT_EQ(child.Wait(10), 0);
  EXPECT_EQ(child.Output(), "out\n");
  EXPECT_EQ(child.Error(), "err\n");
  EXPECT_EQ(child.Received(), "");
}

// With no standard handle on the terminal, the child's side is closed until the program opens
// /dev/tty: the bytes it writes there later still come, and its end still ends the wait.
TEST(Child, ATerminalOpenedLaterAsDevTtyIsStillRead) {
  ChildOptions options = OnTerminal(80, 24);
  options.input = Handle::kNull;
  options.output = options.error = Handle::kPipe;
  Child child;
  ASSERT_TRUE(
      child.Start({"/bin/sh", "-c", "sleep 0.3; echo late > /dev/tty; sleep 0.3"}, options));
  EXPECT_EQ(child.Wait(10), 0);
  EXPECT_EQ(child.Received(), "late\r\n");
}

}  // namespace
