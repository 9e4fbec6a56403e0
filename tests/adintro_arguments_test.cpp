// adintro's command line: --help and --version only as the whole first argument, a first --
// dropped, everything else the intro's; and what both programs print for --help and
// --version.
#include "host/adintro/adintro_arguments.h"

#include <gtest/gtest.h>

#include "process_support.h"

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

}  // namespace
