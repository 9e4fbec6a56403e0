// adintro-capture stopped by a signal: the intro ends with 255 and every output is finished
// (the GIF and the video with their ends) or removed.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/child.h"

namespace {

namespace fs = std::filesystem;

const std::string kCapture = ADINTRO_CAPTURE_BINARY;

// True when giflib reads the whole file, its trailer included.
bool GifIsComplete(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  const bool complete = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  DGifCloseFile(gif, &error);
  return complete;
}

// True when ffprobe reads every frame of the video, and there is one.
bool VideoIsComplete(const std::string& path) {
  const ProcessResult probe =
      RunProcess({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                  "stream=nb_read_frames", "-of", "csv=p=0", path});
  return probe.exit_code == 0 && probe.standard_error.empty() &&
         std::atoi(probe.standard_output.c_str()) > 0;
}

size_t Files(const std::string& dir) {
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
  return files;
}

TEST(CaptureSignals, AStopSignalEndsTheRunWith255AndFinishesEveryOutput) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    const std::string dir = ::testing::TempDir() + "/capture_signal_" + std::to_string(signal);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A recording of 100000 retraces takes more than a minute.
    Child capture;
    capture.Start({kCapture, "--gif", dir + "/run.gif", "--video", dir + "/run.mkv", "--to",
                   "100000", "--png", "end:" + dir + "/end.png", "--text", dir + "/end.txt"},
                  Detached());
    // The recordings' temporary files are there once the signals are caught.
    for (int tries = 0; tries < 1000 && Files(dir) < 2; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Files(dir), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few frames recorded
    kill(capture.Pid(), signal);
    ASSERT_EQ(capture.Wait(), 255) << signal << " (128 + N: killed by signal N)";
    EXPECT_TRUE(GifIsComplete(dir + "/run.gif")) << signal;
    EXPECT_TRUE(VideoIsComplete(dir + "/run.mkv")) << signal;
    EXPECT_GT(fs::file_size(dir + "/end.png"), 0u) << signal;
    EXPECT_GT(fs::file_size(dir + "/end.txt"), 0u) << signal;
    EXPECT_EQ(Files(dir), 4u) << signal;  // no temporary file left
  }
}

}  // namespace
