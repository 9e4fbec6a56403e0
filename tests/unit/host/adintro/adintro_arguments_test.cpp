// adintro's command line: --help and --version only as the whole first argument, a first --
// dropped, everything else the intro's; and what both programs print for --help and
// --version.
#include "host/adintro/adintro_arguments.h"

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using Action = AdintroCommand::Action;

TEST(AdintroArguments, OnlyAWholeFirstHelpOrVersionIsAnOption) {
  const struct {
    std::vector<std::string> args;
    Action action;
    std::string command_line;
  } cases[] = {
      {{}, Action::kPlay, ""},
      {{"4"}, Action::kPlay, "4"},
      {{"--help"}, Action::kHelp, ""},
      {{"--help", "4"}, Action::kHelp, ""},
      {{"--version"}, Action::kVersion, ""},
      {{"--", "--help"}, Action::kPlay, "--help"},
      {{"--", "4", "5"}, Action::kPlay, "4 5"},
      {{"--"}, Action::kPlay, ""},
      {{"--", "--"}, Action::kPlay, "--"},
      {{"-h"}, Action::kPlay, "-h"},
      {{"-help"}, Action::kPlay, "-help"},
      {{"--helpme"}, Action::kPlay, "--helpme"},
      {{"4", "--help"}, Action::kPlay, "4 --help"},
      {{"4", "--"}, Action::kPlay, "4 --"},
  };
  for (const auto& c : cases) {
    const AdintroCommand command = ReadAdintroArguments(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(command.action, c.action) << what;
    EXPECT_EQ(command.command_line, c.command_line) << what;
  }
}

TEST(AdintroArguments, HelpAndVersionGoToStandardOutputWithCode0) {
  const std::string version = std::string(" ") + ADINTRO_VERSION + "\nLicense GPL-2.0-or-later";
  const struct {
    std::string binary, option, starts;
  } cases[] = {
      {ADINTRO_BINARY, "--help", "Usage: adintro [OBJECT]\n"},
      {ADINTRO_BINARY, "--version", "adintro" + version},
      {ADINTRO_CAPTURE_BINARY, "--help", "Usage: adintro-capture [OPTION]... [-- ARGUMENT...]\n"},
      {ADINTRO_CAPTURE_BINARY, "--version", "adintro-capture" + version},
  };
  for (const auto& c : cases) {
    const ProcessResult run = RunProcess({c.binary, c.option});
    EXPECT_EQ(run.exit_code, 0) << c.binary << " " << c.option;
    EXPECT_EQ(run.standard_output.substr(0, c.starts.size()), c.starts);
    EXPECT_EQ(run.standard_error, "");
  }
}

TEST(AdintroArguments, DashHAndAHelpAfterDashDashReachTheIntro) {
  // In a session of its own, without a terminal: the intro is started and finds no terminal
  // to play in, where an option would have printed its text.
  for (const char* first : {"-h", "--"}) {
    const ProcessResult run =
        RunProcess({"/usr/bin/env", "ADINTRO_HOST=terminal", "/usr/bin/setsid", "-w",
                    ADINTRO_BINARY, first, "--help"});
    EXPECT_EQ(run.exit_code, 1) << first;
    EXPECT_EQ(run.standard_output, "") << first;
    EXPECT_EQ(run.standard_error.rfind("adintro: no terminal to show the intro in", 0), 0u)
        << run.standard_error;
  }
}

TEST(AdintroArguments, EndAfterIsWholeSecondsFrom1To86400) {
  const struct {
    const char* value;
    uint32_t seconds;  // 0: refused, or no end for nothing
    bool refused;
  } cases[] = {
      {nullptr, 0, false},     {"", 0, false},          {"1", 1, false},
      {"86400", 86400, false}, {"007", 7, false},       {"0", 0, true},
      {"86401", 0, true},      {"-1", 0, true},         {"5s", 0, true},
      {"+5", 0, true},         {" 5", 0, true},         {"5 ", 0, true},
      {"2.5", 0, true},        {"4294967301", 0, true}, {"99999999999999999999", 0, true},
  };
  for (const auto& c : cases) {
    const std::string what = c.value ? std::string("\"") + c.value + "\"" : "unset";
    uint32_t seconds = 99;
    std::string error;
    EXPECT_EQ(ReadEndAfter(c.value, seconds, error), !c.refused) << what;
    EXPECT_EQ(seconds, c.seconds) << what;
    EXPECT_EQ(error.empty(), !c.refused) << what << ": " << error;
  }
  uint32_t seconds;
  std::string error;
  ReadEndAfter("5\x1b[2J\n", seconds, error);
  EXPECT_EQ(error,
            "ADINTRO_END_AFTER must be a whole number of seconds from 1 to 86400, not "
            "\"5\\x1b[2J\\n\"");
}

// The program refuses a bad value in one line with exit code 2 before it looks for a host;
// a good one lets it go on, here to find no terminal.
TEST(AdintroArguments, ABadEndAfterEndsTheProgramWithCode2) {
  const struct {
    const char* value;
    int exit_code;
  } cases[] = {{"0", 2}, {"1", 1}, {"86400", 1}, {"86401", 2}, {"-1", 2}, {"5s", 2}, {"", 1}};
  for (const auto& c : cases) {
    const ProcessResult run = RunProcess({"/usr/bin/env", "ADINTRO_HOST=terminal",
                                          std::string("ADINTRO_END_AFTER=") + c.value,
                                          "/usr/bin/setsid", "-w", ADINTRO_BINARY});
    const std::string& error = run.standard_error;
    EXPECT_EQ(run.exit_code, c.exit_code) << c.value;
    EXPECT_EQ(run.standard_output, "") << c.value;
    ASSERT_FALSE(error.empty()) << c.value;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;  // one line
    const std::string says = c.exit_code == 2
                                 ? std::string(
                                       "adintro: ADINTRO_END_AFTER must be a whole number "
                                       "of seconds from 1 to 86400, not \"") +
                                       c.value + "\"\n"
                                 : "adintro: no terminal to show the intro in";
    EXPECT_EQ(error.rfind(says, 0), 0u) << error;
  }
}

}  // namespace
