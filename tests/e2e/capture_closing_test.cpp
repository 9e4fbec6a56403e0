// Whole runs: the closing text, its failures and the stops.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/run.h"

namespace {

const std::string kCapture = ADINTRO_CAPTURE_BINARY;

TEST(RunClosing, AWholeRunWritesTheClosingTextAndExitsWithZero) {
  for (const char* kind : {"", "1", "4", "x"}) {
    RunScript script;
    script.command_line = kind;
    script.keys = {{800, "Esc"}};
    const RunResult run = RunHeadless(script);
    EXPECT_EQ(run.exit_code, 0) << kind;
    EXPECT_EQ(run.standard_output, kClosingText) << kind;
    EXPECT_EQ(run.standard_error, "") << kind;
  }
}

TEST(RunClosing, CtrlBreakStopsAtOnceWithCode255AndNoText) {
  RunScript script;
  script.keys = {{2, "Ctrl-Break"}};
  const RunResult run = RunHeadless(script);
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.last_retrace, 2u);
}

TEST(RunClosing, CaptureToolPassesOnStandardOutputAndExitCode) {
  const ProcessResult run = RunProcess({kCapture, "--key", "800:Esc", "--", "4"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_output, kClosingText);
  EXPECT_EQ(run.standard_output.size(), 30u);
}

TEST(RunClosing, ARefusedWriteIsReportedOnStandardErrorWithItsErrorNumber) {
  const struct {
    Handle out;
    int code;
    const char* reason;
  } cases[] = {
      {Handle::kFull, 28, "No space left on device"},
      {Handle::kClosedPipe, 32, "Broken pipe"},
      {Handle::kClosed, 9, "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = RunProcess({kCapture, "--key", "800:Esc"}, c.out);
    EXPECT_EQ(run.exit_code, c.code) << c.reason;
    EXPECT_EQ(run.standard_error,
              std::string("adintro: cannot write to standard output: ") + c.reason + "\n");
  }
}

// The parser's messages are a table in capture_options_test.cpp; here, how the tool says one.
TEST(RunClosing, CaptureToolRejectsABadOptionInOneLineWithExitCode2) {
  const ProcessResult run = RunProcess({kCapture, "--key", "0:M"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "adintro-capture: --key 0:M: the retrace must be 1 or more\n");
}

TEST(RunClosing, TextDumpHoldsTheFinalTextScreen) {
  const std::string path = ::testing::TempDir() + "/closing_text.txt";
  const ProcessResult run = RunProcess({kCapture, "--key", "800:Esc", "--text", path});
  ASSERT_EQ(run.exit_code, 0);
  std::ifstream file(path);
  std::string line;
  int lines = 0;
  while (std::getline(file, line)) {
    ++lines;
    // 80 characters each; the picture's characters are up to 3 bytes in UTF-8.
    EXPECT_GE(line.size(), 80u);
    EXPECT_LE(line.size(), 240u);
  }
  EXPECT_EQ(lines, 25);
}

TEST(RunClosing, APngOfARetraceNeverReachedIsReportedAndNotWritten) {
  const std::string path = ::testing::TempDir() + "/never.png";
  std::remove(path.c_str());
  const ProcessResult run = RunProcess({kCapture, "--key", "2:Ctrl-Break", "--png", "50:" + path});
  EXPECT_EQ(run.exit_code, 125);
  EXPECT_EQ(run.standard_error, "adintro-capture: " + path +
                                    " not written: the run ended at retrace 2, before retrace 50 "
                                    "(the intro's exit code: 255)\n");
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
