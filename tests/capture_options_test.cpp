// The recording options of adintro-capture: --gif FILE with --from, --to and --every.
#include "host/headless/capture_options.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureOptions, RecordingTakesItsValuesInAnyOrder) {
  const struct {
    std::vector<std::string> args;
    uint32_t from, to, every;
  } cases[] = {
      {{"--gif", "a.gif"}, 1, UINT32_MAX, 2},
      {{"--gif", "a.gif", "--from", "10", "--to", "20", "--every", "3"}, 10, 20, 3},
      {{"--every", "1", "--to", "7", "--gif", "a.gif"}, 1, 7, 1},
      {{"--gif", "a.gif", "--from", "5", "--to", "5"}, 5, 5, 2},
      {{"--gif", "b.gif", "--every", "5", "--every", "4", "--gif", "a.gif"}, 1, UINT32_MAX, 4},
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
  }
}

TEST(CaptureOptions, NoRecordingWithoutGif) {
  CaptureOptions options;
  std::string error;
  ASSERT_TRUE(ParseCaptureOptions({"--png", "3:a.png", "--", "--gif", "x.gif"}, options, error));
  EXPECT_FALSE(options.gif);
  EXPECT_EQ(options.intro_arguments, (std::vector<std::string>{"--gif", "x.gif"}));
}

TEST(CaptureOptions, BadRecordingValuesAreRefusedWithAReason) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--gif"}, "--gif needs a value"},
      {{"--gif", ""}, "--gif wants a file name"},
      {{"--gif", "a.gif", "--from", "0"}, "--from wants a number of at least 1, not 0"},
      {{"--gif", "a.gif", "--to", "-3"}, "--to wants a number of at least 1, not -3"},
      {{"--gif", "a.gif", "--every", "0"}, "--every wants a number of at least 1, not 0"},
      {{"--gif", "a.gif", "--every", "2x"}, "--every wants a number of at least 1, not 2x"},
      {{"--gif", "a.gif", "--every", "4294967296"},
       "--every wants a number of at least 1, not 4294967296"},
      {{"--gif", "a.gif", "--from", "9", "--to", "8"}, "--to 8 comes before --from 9"},
      {{"--to", "8", "--every", "3"}, "--every needs --gif FILE"},
      {{"--from", "8", "--", "--gif", "a.gif"}, "--from needs --gif FILE"},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    std::string error;
    EXPECT_FALSE(ParseCaptureOptions(c.args, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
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

}  // namespace
