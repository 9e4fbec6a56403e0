// Output to a terminal that takes bytes slower than frames come: the rest of a frame goes
// first, frames in between are skipped whole, never cut or interleaved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "host/terminal/frame_output.h"

namespace {

// A pipe as a slow terminal: it holds one page until the test reads it.
class TerminalFrameOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[1], F_SETPIPE_SZ, 4096);
    fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // What the terminal takes in now.
  std::string Take() {
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
    return got;
  }
  // Reads, letting `output` send the rest, until nothing is left.
  std::string TakeAll(FrameOutput& output) {
    std::string got = Take();
    while (!output.Ready()) got += Take();
    return got + Take();
  }
  int fds_[2] = {-1, -1};
};

TEST_F(TerminalFrameOutput, AFrameThatDoesNotFitIsFinishedAndTheFramesMeanwhileAreSkipped) {
  FrameOutput output(fds_[1]);
  const std::string big(10000, 'a');
  EXPECT_TRUE(output.WriteFrame(big));
  EXPECT_TRUE(output.HasRest());
  EXPECT_FALSE(output.WriteFrame("skipped"));
  EXPECT_FALSE(output.WriteFrame("skipped too"));
  EXPECT_EQ(TakeAll(output), big);
  EXPECT_TRUE(output.WriteFrame("next"));
  EXPECT_FALSE(output.HasRest());
  EXPECT_EQ(Take(), "next");
}

TEST_F(TerminalFrameOutput, WhatMustBeSentFollowsTheRestOfAFrame) {
  FrameOutput output(fds_[1]);
  const std::string big(9000, 'x');
  output.WriteFrame(big);
  output.WriteAlways("END");
  EXPECT_EQ(TakeAll(output), big + "END");
}

TEST_F(TerminalFrameOutput, AbandonedOutputLeavesWhatEndsACutSequenceAndAnOpenFrame) {
  FrameOutput output(fds_[1]);
  EXPECT_EQ(output.Abandon("END"), "");  // nothing kept

  output.WriteFrame(std::string(9000, 'f'));  // begun, not ended
  EXPECT_TRUE(output.FrameOpen());
  output.WriteAlways("always");
  EXPECT_EQ(output.Abandon("END"),
            "\x18"
            "END");
  EXPECT_FALSE(output.HasRest());
  EXPECT_FALSE(output.FrameOpen());
  Take();
  EXPECT_TRUE(output.WriteFrame("after"));
  EXPECT_EQ(Take(), "after");

  // A frame that went out whole, and what was written after it cut off.
  output.WriteFrame("frame");
  output.WriteAlways(std::string(9000, 'a'));
  EXPECT_FALSE(output.FrameOpen());
  EXPECT_EQ(output.Abandon("END"), "\x18");
  // Kept, but nothing of it sent yet.
  Take();
  output.WriteFrame(std::string(4096, 'x'));
  output.WriteAlways("kept whole");
  EXPECT_EQ(output.Abandon("END"), "");
}

TEST_F(TerminalFrameOutput, AGoneTerminalDropsTheOutput) {
  const auto old = signal(SIGPIPE, SIG_IGN);
  FrameOutput output(fds_[1]);
  output.WriteFrame(std::string(9000, 'z'));
  Take();
  close(fds_[0]);
  fds_[0] = open("/dev/null", O_RDONLY);
  EXPECT_TRUE(output.Ready());
  EXPECT_TRUE(output.WriteFrame("into nothing"));
  EXPECT_FALSE(output.HasRest());
  signal(SIGPIPE, old);
}

}  // namespace
