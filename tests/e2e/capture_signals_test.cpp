// adintro-capture stopped by a signal: the intro ends with 255 and every output is finished
// (the GIF and the video with their ends) or removed; a wait for a FIFO ends too, and even
// SIGKILL leaves no file behind.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/emulator.h"
#include "tests/support/process.h"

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
    // The recordings' files are open once the signals are caught.
    ASSERT_TRUE(WaitFor([&] { return FilesOpenIn(capture.Pid(), dir) >= 2; }, 10)) << signal;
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

TEST(CaptureSignals, SigkillDuringRecordingsLeavesNoFile) {
  const std::string dir = ::testing::TempDir() + "/capture_sigkill";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const int unnamed = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (unnamed < 0) GTEST_SKIP() << "no files without a name in " << dir;
  close(unnamed);
  Child capture;
  capture.Start({kCapture, "--gif", dir + "/run.gif", "--video", dir + "/run.mkv", "--cast",
                 dir + "/run.cast", "--to", "100000"},
                Detached());
  ASSERT_TRUE(WaitFor([&] { return FilesOpenIn(capture.Pid(), dir) >= 3; }, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // megabytes written
  kill(capture.Pid(), SIGKILL);
  ASSERT_EQ(capture.Wait(), 128 + SIGKILL);
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{});
}

// A FIFO with nobody at its other end: an output waits for its reader, --stdin for its
// writer's bytes, and each stop signal ends the wait with 255, whether it came before the
// wait or during it; the FIFO stays a FIFO.
TEST(CaptureSignals, AStopSignalEndsAWaitForAFifoWith255) {
  const struct {
    std::string fifo;
    std::vector<std::string> options;
  } cases[] = {
      {"f.webm", {"--video", "f.webm"}},
      {"f.gif", {"--gif", "f.gif"}},
      {"f.cast", {"--cast", "f.cast"}},
      {"in", {"--stdin", "in", "--key", "800:x"}},  // the key makes the intro read a byte
  };
  for (const auto& c : cases) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(c.options[0] + " " + std::to_string(signal));
      const std::string dir = ::testing::TempDir() + "/capture_fifo_wait_" + std::to_string(signal);
      fs::remove_all(dir);
      fs::create_directories(dir);
      ASSERT_EQ(mkfifo((dir + "/" + c.fifo).c_str(), 0600), 0);
      std::vector<std::string> argv = {kCapture};
      for (const std::string& option : c.options) {
        argv.push_back(option == c.fifo ? dir + "/" + option : option);
      }
      argv.insert(argv.end(), {"--max-retraces", "2000", "--", "4"});
      Child capture;
      capture.Start(argv, Detached());
      // On virtual time the tool sleeps only in a wait for a file.
      ASSERT_TRUE(WaitFor(
          [&] {
            return CatchesSignals(capture.Pid(), {SIGINT, SIGTERM, SIGHUP}) &&
                   IsSleeping(capture.Pid());
          },
          10));
      kill(capture.Pid(), signal);
      EXPECT_EQ(capture.Wait(20), 255) << "(128 + N: killed by signal N; none: still waiting)";
      EXPECT_TRUE(fs::is_fifo(dir + "/" + c.fifo));
      EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{c.fifo});
    }
  }
}

}  // namespace
