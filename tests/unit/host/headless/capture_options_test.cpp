// The command line of adintro-capture: the options, the recording's length, the message for
// every bad value, and --help from the same table.
#include "host/headless/capture_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

TEST(CaptureOptions, RecordingTakesItsValuesInAnyOrder) {
  const struct {
    std::vector<std::string> args;
    uint32_t from, to, every;
  } cases[] = {
      {{"--gif", "a.gif", "--key", "900:Esc"}, 1, UINT32_MAX, 2},
      {{"--gif", "a.gif", "--from", "10", "--to", "20", "--every", "3"}, 10, 20, 3},
      {{"--every", "1", "--to", "7", "--gif", "a.gif"}, 1, 7, 1},
      {{"--gif", "a.gif", "--from", "5", "--to", "5"}, 5, 5, 2},
      {{"--gif", "b.gif", "--every", "5", "--every", "4", "--gif", "a.gif", "--to", "9"}, 1, 9, 4},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(ParseCaptureOptions(c.args, options, error)) << error;
    ASSERT_TRUE(options.gif);
    EXPECT_EQ(options.gif->path, "a.gif");
    EXPECT_EQ(options.gif->from, c.from) << c.args[1];
    EXPECT_EQ(options.gif->to, c.to) << c.args[1];
    EXPECT_EQ(options.gif->every, c.every) << c.args[1];
    EXPECT_FALSE(options.gif->default_length) << c.args[1];
  }
}

TEST(CaptureOptions, ARecordingThatNothingEndsTakesTwentySecondsOfTheAnimation) {
  const struct {
    std::vector<std::string> args;
    bool default_length;
    uint32_t from, to;
  } cases[] = {
      {{}, true, 757, 1956},
      {{"--from", "100"}, true, 100, 1299},
      {{"--from", "4294967000"}, true, 4294967000, UINT32_MAX},
      {{"--to", "2000"}, false, 1, 2000},
      {{"--max-retraces", "5000"}, false, 1, UINT32_MAX},
      // Keys that end the intro: Esc, Ctrl-Break, M and then any key (Right gives M too).
      {{"--key", "900:Esc"}, false, 1, UINT32_MAX},
      {{"--key", "10:Ctrl-Break"}, false, 1, UINT32_MAX},
      {{"--key", "900:M", "--key", "950:x"}, false, 1, UINT32_MAX},
      {{"--key", "950:x", "--key", "900:M"}, false, 1, UINT32_MAX},  // in retrace order
      {{"--key", "900:Right", "--key", "950:Up"}, false, 1, UINT32_MAX},
      // Keys that don't: a key during the fades, M alone (it waits for another), m.
      {{"--key", "100:x"}, true, 757, 1956},
      {{"--key", "900:M"}, true, 757, 1956},
      {{"--key", "900:m", "--key", "950:x"}, true, 757, 1956},
      {{"--key", "900:x", "--key", "950:M"}, true, 757, 1956},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--gif", "a.gif"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(ParseCaptureOptions(args, options, error)) << error;
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(options.gif->default_length, c.default_length) << what;
    EXPECT_EQ(options.gif->from, c.from) << what;
    EXPECT_EQ(options.gif->to, c.to) << what;
  }
}

TEST(CaptureOptions, ACastTakesItsSizeAndEndsARunThatNothingEndsAfterTwentySecondsOfAnimation) {
  const struct {
    std::vector<std::string> args;
    int columns, rows;
    uint32_t end_retrace;
  } cases[] = {
      {{}, 80, 30, 1956},
      {{"--cast-size", "100x40"}, 100, 40, 1956},
      {{"--cast-size", "80x30"}, 80, 30, 1956},
      {{"--cast-size", "80x24"}, 80, 24, 1956},
      {{"--cast-size", "65535x65535"}, 65535, 65535, 1956},
      {{"--cast-size", "0100x040"}, 100, 40, 1956},
      // The same rule as for --gif: ended by keys, by --max-retraces, or bounded by --to.
      {{"--key", "900:Esc"}, 80, 30, 0},
      {{"--key", "900:M", "--key", "950:x"}, 80, 30, 0},
      {{"--max-retraces", "5000"}, 80, 30, 0},
      {{"--gif", "a.gif", "--to", "3000"}, 80, 30, 0},
      {{"--key", "100:x"}, 80, 30, 1956},
      {{"--key", "900:M"}, 80, 30, 1956},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--cast", "a.cast"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(ParseCaptureOptions(args, options, error)) << error;
    const std::string what = ::testing::PrintToString(c.args);
    ASSERT_TRUE(options.cast) << what;
    EXPECT_EQ(options.cast->path, "a.cast");
    EXPECT_EQ(options.cast->columns, c.columns) << what;
    EXPECT_EQ(options.cast->rows, c.rows) << what;
    EXPECT_EQ(options.cast->end_retrace, c.end_retrace) << what;
  }
  // With a GIF too, both stop at the same retrace.
  CaptureOptions options;
  std::string error;
  ASSERT_TRUE(ParseCaptureOptions({"--gif", "a.gif", "--cast", "a.cast"}, options, error));
  EXPECT_EQ(options.gif->to, options.cast->end_retrace);
  ASSERT_TRUE(ParseCaptureOptions({"--png", "3:a.png"}, options = {}, error));
  EXPECT_FALSE(options.cast);
}

TEST(CaptureOptions, AVideoHoldsEveryRetraceOfTheStretchThatAGifHolds) {
  const struct {
    std::vector<std::string> args;
    std::string path;
    bool gif;
    uint32_t from, to;
  } cases[] = {
      {{"--video", "v.mp4"}, "v.mp4", false, 757, 1956},
      {{"--video", "v.webm", "--from", "10", "--to", "20"}, "v.webm", false, 10, 20},
      {{"--gif", "a.gif", "--every", "3", "--video", "v.MKV", "--key", "900:Esc"},
       "v.MKV",
       true,
       1,
       UINT32_MAX},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(ParseCaptureOptions(c.args, options, error)) << error;
    const std::string what = ::testing::PrintToString(c.args);
    ASSERT_TRUE(options.video) << what;
    EXPECT_EQ(options.video->path, c.path);
    EXPECT_EQ(options.video->from, c.from) << what;
    EXPECT_EQ(options.video->to, c.to) << what;
    EXPECT_EQ(options.video->every, 1u) << what;
    ASSERT_EQ(options.gif.has_value(), c.gif) << what;
    if (c.gif) {
      EXPECT_EQ(options.gif->every, 3u);
      EXPECT_EQ(options.gif->from, c.from);
      EXPECT_EQ(options.gif->to, c.to);
    }
  }
}

TEST(CaptureOptions, TheToolEndsTheRunWhereTheOutputsOfADefaultRecordingAreComplete) {
  const struct {
    std::vector<std::string> args;
    std::optional<uint32_t> end_at;
  } cases[] = {
      {{"--gif", "a.gif"}, 1956},
      {{"--video", "a.mp4", "--png", "100:a.png"}, 1956},
      {{"--gif", "a.gif", "--png", "2500:a.png", "--png", "2000:b.png"}, 2500},
      {{"--gif", "a.gif", "--png", "end:a.png", "--text", "a.txt"}, 1956},
      {{"--gif", "a.gif", "--from", "100"}, 1299},
      // A cast records up to the end of the first 20 s of the animation, whatever --from says.
      {{"--cast", "a.cast"}, 1956},
      {{"--cast", "a.cast", "--gif", "a.gif", "--from", "100"}, 1956},
      {{"--cast", "a.cast", "--png", "2500:a.png"}, 2500},
      {{"--cast", "a.cast", "--gif", "a.gif", "--from", "4294967000"}, std::nullopt},
      {{"--cast", "a.cast", "--key", "900:M", "--key", "950:x"}, std::nullopt},
      // A recording that nothing else ends, or none at all: the run goes on.
      {{"--gif", "a.gif", "--from", "4294967000"}, std::nullopt},
      {{"--gif", "a.gif", "--to", "2000"}, std::nullopt},
      {{"--video", "a.mkv", "--max-retraces", "3000"}, std::nullopt},
      {{"--gif", "a.gif", "--key", "900:Esc"}, std::nullopt},
      {{"--png", "5:a.png"}, std::nullopt},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(ParseCaptureOptions(c.args, options, error)) << error;
    EXPECT_EQ(options.end_at, c.end_at) << ::testing::PrintToString(c.args);
  }
}

TEST(CaptureOptions, NoRecordingWithoutGif) {
  CaptureOptions options;
  std::string error;
  ASSERT_TRUE(ParseCaptureOptions({"--png", "3:a.png", "--", "--gif", "x.gif"}, options, error));
  EXPECT_FALSE(options.gif);
  EXPECT_EQ(options.intro_arguments, (std::vector<std::string>{"--gif", "x.gif"}));
}

TEST(CaptureOptions, EveryBadValueIsNamedWithWhatIsExpected) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--help2"}, "--help2: unknown option (the intro's arguments follow --; see --help)"},
      {{"4"}, "4: unknown option (the intro's arguments follow --; see --help)"},
      {{"-h"}, "-h: unknown option (the intro's arguments follow --; see --help)"},
      {{"--time"}, "--time: the value is missing; expected HH:MM:SS.CC"},
      {{"--time", "12:00"},
       "--time 12:00: expected HH:MM:SS.CC, a time of day such as 12:00:00.00"},
      {{"--time", "12:00:00.0x"},
       "--time 12:00:00.0x: expected HH:MM:SS.CC, a time of day such as 12:00:00.00"},
      {{"--time", "24:00:00.00"}, "--time 24:00:00.00: the hours must be 00 to 23"},
      {{"--time", "12:60:00.00"}, "--time 12:60:00.00: the minutes must be 00 to 59"},
      {{"--time", "12:00:60.00"}, "--time 12:00:60.00: the seconds must be 00 to 59"},
      {{"--key"}, "--key: the value is missing; expected N:KEY"},
      {{"--key", "0:M"}, "--key 0:M: the retrace must be 1 or more"},
      {{"--key", "M"}, "--key M: expected RETRACE:KEY, such as 900:Esc"},
      {{"--key", ":M"}, "--key :M: the retrace must be a whole number of 1 or more"},
      {{"--key", "5:"}, "--key 5:: the key is missing after the colon"},
      {{"--key", "5:Foo"},
       "--key 5:Foo: the key is neither one printable character nor a name such as Esc, Right, "
       "F1 or Ctrl-C (see --help)"},
      {{"--key", "4294967296:M"}, "--key 4294967296:M: the retrace must be at most 4294967295"},
      {{"--png"}, "--png: the value is missing; expected N:FILE"},
      {{"--png", "a.png"}, "--png a.png: expected RETRACE:FILE or end:FILE"},
      {{"--png", "0:a.png"}, "--png 0:a.png: the retrace must be 1 or more (or end)"},
      {{"--png", "x:a.png"},
       "--png x:a.png: the retrace must be a whole number of 1 or more (or end)"},
      {{"--png", "5:"}, "--png 5:: the file name is missing after the colon"},
      {{"--text"}, "--text: the value is missing; expected FILE"},
      {{"--text", ""}, "--text '': the file name is empty"},
      {{"--stdin", ""}, "--stdin '': the file name is empty"},
      {{"--max-retraces", "0"}, "--max-retraces 0: the limit must be 1 or more"},
      {{"--gif"}, "--gif: the value is missing; expected FILE"},
      {{"--gif", ""}, "--gif '': the file name is empty"},
      {{"--gif", "a.gif", "--from", "0"}, "--from 0: the retrace must be 1 or more"},
      {{"--gif", "a.gif", "--to", "-3"},
       "--to -3: the retrace must be a whole number of 1 or more"},
      {{"--gif", "a.gif", "--every", "0"}, "--every 0: the step must be 1 or more"},
      {{"--gif", "a.gif", "--every", "2x"},
       "--every 2x: the step must be a whole number of 1 or more"},
      {{"--gif", "a.gif", "--every", "4294967296"},
       "--every 4294967296: the step must be at most 4294967295"},
      {{"--gif", "a.gif", "--from", "9", "--to", "8"}, "--to 8 comes before --from 9"},
      {{"--to", "8", "--every", "3"}, "--every needs --gif FILE"},
      {{"--cast"}, "--cast: the value is missing; expected FILE"},
      {{"--cast", ""}, "--cast '': the file name is empty"},
      {{"--cast", "a.cast", "--cast-size"},
       "--cast-size: the value is missing; expected COLSxROWS"},
      {{"--cast", "a.cast", "--cast-size", "100"},
       "--cast-size 100: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "x40"},
       "--cast-size x40: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "100x"},
       "--cast-size 100x: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "100x40x2"},
       "--cast-size 100x40x2: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "100X40"},
       "--cast-size 100X40: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "-100x40"},
       "--cast-size -100x40: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "100 x 40"},
       "--cast-size 100 x 40: expected COLSxROWS, such as 100x40"},
      {{"--cast", "a.cast", "--cast-size", "79x30"},
       "--cast-size 79x30: the terminal must be at least 80x24, the picture and a strip of dots "
       "below it"},
      {{"--cast", "a.cast", "--cast-size", "80x23"},
       "--cast-size 80x23: the terminal must be at least 80x24, the picture and a strip of dots "
       "below it"},
      {{"--cast", "a.cast", "--cast-size", "0x0"},
       "--cast-size 0x0: the terminal must be at least 80x24, the picture and a strip of dots "
       "below it"},
      {{"--cast", "a.cast", "--cast-size", "65536x40"},
       "--cast-size 65536x40: a terminal is at most 65535x65535"},
      {{"--cast", "a.cast", "--cast-size", "100x99999999999"},
       "--cast-size 100x99999999999: a terminal is at most 65535x65535"},
      {{"--cast-size", "100x40"}, "--cast-size needs --cast FILE"},
      {{"--from", "8", "--", "--gif", "a.gif"}, "--from needs --gif FILE or --video FILE"},
      {{"--video", "a.mp4", "--to", "9"}, ""},
      {{"--video", "a.mp4", "--every", "2"}, "--every needs --gif FILE"},
      {{"--video", "a.avi"},
       "--video a.avi: the file name must end in .mp4 (H.264), .webm (VP9) or .mkv (FFV1, "
       "lossless)"},
      {{"--video", ""},
       "--video '': the file name must end in .mp4 (H.264), .webm (VP9) or .mkv (FFV1, "
       "lossless)"},
      // The user's bytes are shown as escapes, never raw.
      {{"--key", "1:M\nadintro-capture: fake"},
       "--key 1:M\\nadintro-capture: fake: the key is neither one printable character nor a name "
       "such as Esc, Right, F1 or Ctrl-C (see --help)"},
      {{"--time", "\x1b]0;pwned\a\x1b[2J"},
       "--time \\x1b]0;pwned\\x07\\x1b[2J: expected HH:MM:SS.CC, a time of day such as "
       "12:00:00.00"},
      {{"\x1b[2J"}, "\\x1b[2J: unknown option (the intro's arguments follow --; see --help)"},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    std::string error;
    EXPECT_EQ(ParseCaptureOptions(c.args, options, error), *c.error == 0) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(CaptureOptions, HelpAndVersionStopTheParsing) {
  const struct {
    std::vector<std::string> args;
    CaptureOptions::Action action;
  } cases[] = {
      {{"--help"}, CaptureOptions::Action::kHelp},
      {{"--key", "5:M", "--help", "--bad"}, CaptureOptions::Action::kHelp},
      {{"--version", "--help"}, CaptureOptions::Action::kVersion},
      {{"--", "--help"}, CaptureOptions::Action::kRun},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    std::string error;
    EXPECT_TRUE(ParseCaptureOptions(c.args, options, error)) << error;
    EXPECT_EQ(options.action, c.action) << c.args[0];
  }
}

TEST(CaptureOptions, RecordedRetracesStepFromTheFirstUpToTheLast) {
  CaptureOptions::Recording recording;
  recording.from = 10, recording.to = 20, recording.every = 3;
  std::vector<uint32_t> recorded;
  for (uint32_t retrace = 1; retrace <= 30; ++retrace) {
    if (recording.Records(retrace)) recorded.push_back(retrace);
  }
  EXPECT_EQ(recorded, (std::vector<uint32_t>{10, 13, 16, 19}));
  const CaptureOptions::Recording whole_run;
  EXPECT_TRUE(whole_run.Records(1));
  EXPECT_FALSE(whole_run.Records(2));
  EXPECT_TRUE(whole_run.Records(UINT32_MAX));
}

// The options as a document lists them: every --name in the lines that match `row`.
std::set<std::string> OptionsListedIn(const std::string& path, const std::regex& row) {
  std::ifstream file(path);
  std::set<std::string> names;
  const std::regex option("--[a-z-]+");
  for (std::string line; std::getline(file, line);) {
    std::erase(line, '\\');  // roff writes a hyphen as \-
    std::smatch cell;
    if (!std::regex_search(line, cell, row)) continue;
    const std::string text = cell[1];
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
      names.insert(it->str());
    }
  }
  return names;
}

TEST(CaptureOptions, HelpAndTheManualListEveryOptionOfTheTable) {
  const std::vector<std::string> table = CaptureOptionNames();
  const std::set<std::string> names(table.begin(), table.end());
  ASSERT_EQ(names.size(), table.size());
  const std::string help = CaptureHelpText();
  for (const std::string& name : table) {
    EXPECT_NE(help.find("\n  " + name), std::string::npos) << name;
  }
  // The manual page: an option's paragraph starts ".TP" and then a line ".B --key".
  EXPECT_EQ(OptionsListedIn(ADINTRO_SOURCE_DIR "/packaging/adintro-capture.1",
                            std::regex("^\\.B[IR]? (--[a-z-]+)")),
            names);
}

// The README's command lines of the tool, each "adintro-capture ARGS" up to a "#" or a
// closing backquote, as a user would copy them.
TEST(CaptureOptions, TheReadmesCommandLinesAreAccepted) {
  std::ifstream file(ADINTRO_SOURCE_DIR "/README.md");
  const std::regex command("adintro-capture ((--|-- )[^`#]*)");
  size_t commands = 0;
  for (std::string line; std::getline(file, line);) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), command);
         it != std::sregex_iterator(); ++it) {
      std::istringstream words((*it)[1].str());
      std::vector<std::string> args;
      for (std::string word; words >> word;) args.push_back(word);
      CaptureOptions options;
      std::string error;
      EXPECT_TRUE(ParseCaptureOptions(args, options, error)) << line << "\n" << error;
      ++commands;
    }
  }
  EXPECT_GE(commands, 5u);
}

}  // namespace
