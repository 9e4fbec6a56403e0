// --stdin of adintro-capture: read as the intro asks for it, never all at once; a directory
// or a missing file is refused.
#include "host/headless/capture_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "pc/host.h"
#include "tests/support/process.h"

namespace {

const std::string kCapture = ADINTRO_CAPTURE_BINARY;
const std::string kClosingText = "\r\nCoded by : Riri, Rezovudav\r\n";

TEST(CaptureInput, AnEndlessInputIsReadOnlyAsFarAsTheIntroReads) {
  // The key at retrace 800 makes the animation read a byte: 0, which is no key that ends it.
  const ProcessResult run = RunProcess(
      {kCapture, "--stdin", "/dev/zero", "--key", "800:x", "--max-retraces", "2000", "--", "4"});
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
}

TEST(CaptureInput, APipeStillOpenIsReadWithoutWaitingForItsEnd) {
  const std::string fifo = ::testing::TempDir() + "/capture_input_fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false, gave_up = false;
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_EQ(write(fd, "\x1b", 1), 1);  // Esc, read when the key at 800 is seen
    std::unique_lock lock(mutex);
    gave_up = !done_changed.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
    close(fd);
  });
  const ProcessResult run = RunProcess({kCapture, "--stdin", fifo, "--key", "800:x", "--", "4"});
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  done_changed.notify_one();
  writer.join();
  EXPECT_FALSE(gave_up) << "the run waited for the end of the pipe";
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_output, kClosingText);
}

TEST(CaptureInput, ADirectoryOrAMissingFileIsRefusedWithCode2) {
  const std::string missing = ::testing::TempDir() + "/capture_input_missing";
  const struct {
    std::string path, reason;
  } cases[] = {
      {"/", "a directory, not a file"},
      {missing, "No such file or directory"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = RunProcess({kCapture, "--stdin", c.path, "--key", "800:Esc"});
    EXPECT_EQ(run.exit_code, 2) << c.path;
    EXPECT_EQ(run.standard_error,
              "adintro-capture: --stdin " + c.path + ": cannot read it: " + c.reason + "\n");
    EXPECT_EQ(run.standard_output, "");
  }
}

TEST(CaptureInput, BytesComeInOrderThenTheEnd) {
  const std::string path = ::testing::TempDir() + "/capture_input_bytes";
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += char(i * 7);
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  CaptureInput input;
  std::string error;
  ASSERT_TRUE(input.Open(path, error)) << error;
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(input.ReadByte(), uint8_t(bytes[i])) << i;
  EXPECT_EQ(input.ReadByte(), pc::kEndOfInput);
  EXPECT_EQ(input.ReadByte(), pc::kEndOfInput);
}

}  // namespace
