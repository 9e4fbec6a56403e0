// The files adintro-capture writes: put in place only when complete, a failure named in one
// line with exit code 125, devices and FIFOs written to directly, symbolic links followed.
#include "host/headless/capture_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/common/message_quote.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

const std::string kCapture = ADINTRO_CAPTURE_BINARY;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The final text screen of a run ended by Esc, as written to a plain new file.
const std::string& ReferenceText() {
  static const std::string text = [] {
    const std::string path = FreshFolder("capture_output_reference") + "/t.txt";
    RunProcess({kCapture, "--key", "900:Esc", "--text", path});
    return ReadFile(path);
  }();
  return text;
}

std::string NotWritten(const std::string& path, const std::string& reason) {
  return "adintro-capture: " + QuoteForMessage(path) + " not written: " + reason +
         " (the intro's exit code: 0)\n";
}

TEST(CaptureOutput, AnOutputThatCannotBeWrittenIsNamedAndTheToolExitsWith125) {
  ASSERT_EQ(ReferenceText().size(), 2603u);  // 25 lines of 80 characters, some of 3 bytes
  const std::string dir = FreshFolder("capture_output_targets");
  const std::string long_name = dir + "/" + std::string(300, 'a') + ".png";
  const struct {
    std::vector<std::string> options;
    std::string path, reason;
  } cases[] = {
      {{"--png", "800:/dev/full"}, "/dev/full", "No space left on device"},
      {{"--png", "end:/dev/full"}, "/dev/full", "No space left on device"},
      {{"--text", "/dev/full"}, "/dev/full", "No space left on device"},
      {{"--gif", "/dev/full"}, "/dev/full", "No space left on device"},
      {{"--png", "800:" + dir + "/missing/a.png"},
       dir + "/missing/a.png",
       "No such file or directory"},
      {{"--text", dir + "/missing/a.txt"}, dir + "/missing/a.txt", "No such file or directory"},
      {{"--gif", dir + "/missing/a.gif"}, dir + "/missing/a.gif", "No such file or directory"},
      {{"--png", "end:" + dir}, dir, "Is a directory"},
      {{"--text", dir}, dir, "Is a directory"},
      {{"--gif", dir}, dir, "Is a directory"},
      {{"--png", "end:" + long_name}, long_name, "File name too long"},
      {{"--png", "5000:" + dir + "/late.png"},
       dir + "/late.png",
       "the run ended at retrace 900, before retrace 5000"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {kCapture, "--key", "900:Esc"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.exit_code, 125) << c.options[1];
    EXPECT_EQ(run.standard_error, NotWritten(c.path, c.reason)) << c.options[1];
    EXPECT_EQ(run.standard_output, "\r\nCoded by : Riri, Rezovudav\r\n") << c.options[1];
  }
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{});
}

TEST(CaptureOutput, AWriteThatFailsHalfWayLeavesTheOldFilesAsTheyWere) {
  // Files may grow to 8 KB only: the GIF and the PNGs fail part of the way, the text fits.
  // Beyond the limit the kernel sends SIGXFSZ, which ends a process unless it is ignored:
  // the tool reports the failed writes whether its parent ignored the signal or not.
  for (const std::string signal : {"trap '' XFSZ && ", ""}) {
    const std::string dir = FreshFolder("capture_output_half_way");
    for (const char* name : {"a.gif", "a.png", "b.png"}) WriteFile(dir + "/" + name, "old");
    const ProcessResult run = RunProcess(
        {"/bin/sh", "-c",
         "cd \"$1\" && " + signal +
             "ulimit -f 8 && exec \"$0\" --key 900:Esc --gif a.gif --png 800:a.png --png "
             "end:b.png --text t.txt",
         kCapture, dir});
    EXPECT_EQ(run.exit_code, 125) << signal << " (128 + N: killed by signal N)";
    EXPECT_EQ(run.standard_error, NotWritten("a.png", "File too large") +
                                      NotWritten("a.gif", "File too large") +
                                      NotWritten("b.png", "File too large"));
    for (const char* name : {"a.gif", "a.png", "b.png"}) {
      EXPECT_EQ(ReadFile(dir + "/" + name), "old") << signal;
    }
    EXPECT_EQ(ReadFile(dir + "/t.txt"), ReferenceText());
    EXPECT_EQ(FileNamesIn(dir), (std::vector<std::string>{"a.gif", "a.png", "b.png", "t.txt"}));
  }
}

TEST(CaptureOutput, AGifIntoAPipeWhoseReaderIsGoneSaysBrokenPipe) {
  const ProcessResult run =
      RunProcess({kCapture, "--key", "900:Esc", "--gif", "/dev/stdout"}, Handle::kClosedPipe);
  EXPECT_EQ(run.exit_code, 125);
  // The intro's closing text fails the same way, after the recording.
  EXPECT_EQ(run.standard_error,
            "adintro: cannot write to standard output: Broken pipe\n"
            "adintro-capture: /dev/stdout not written: Broken pipe (the intro's exit code: 32)\n");
}

TEST(CaptureOutput, ALinkKeepsPointingAtItsTargetWhichIsReplacedWithItsPermissions) {
  const std::string dir = FreshFolder("capture_output_links");
  WriteFile(dir + "/old.png", "old");
  chmod((dir + "/old.png").c_str(), 0640);
  fs::create_symlink("old.png", dir + "/link.png");
  fs::create_symlink("sub/new.txt", dir + "/dangling.txt");
  fs::create_directory(dir + "/sub");
  const ProcessResult run =
      RunProcess({kCapture, "--key", "900:Esc", "--png", "end:" + dir + "/link.png", "--text",
                  dir + "/dangling.txt"});
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_TRUE(fs::is_symlink(dir + "/link.png"));
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.txt"));
  EXPECT_EQ(ReadFile(dir + "/old.png").substr(1, 3), "PNG");
  EXPECT_EQ(fs::status(dir + "/old.png").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadFile(dir + "/sub/new.txt"), ReferenceText());
  EXPECT_EQ(FileNamesIn(dir),
            (std::vector<std::string>{"dangling.txt", "link.png", "old.png", "sub"}));
}

TEST(CaptureOutput, AFifoIsWrittenToAndStaysAFifo) {
  const std::string dir = FreshFolder("capture_output_fifo");
  const std::string fifo = dir + "/screen";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  const ProcessResult run = RunProcess({kCapture, "--key", "900:Esc", "--text", fifo});
  reader.join();
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(received, ReferenceText());
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{"screen"});
}

// Refused in one line before the run, so the intro doesn't run and writes nothing: a file
// that is the tool's standard output, by its name or a link (its offset and the writer's
// would write over each other), and an .mp4 video, which seeks back at its end, into a FIFO.
TEST(CaptureOutput, AnOutputThatCouldNeverBeRightIsRefusedBeforeTheRun) {
  const std::string dir = FreshFolder("capture_output_refused");
  ASSERT_EQ(mkfifo((dir + "/f.mp4").c_str(), 0600), 0);
  fs::create_symlink("/dev/stdout", dir + "/out.mp4");
  const std::string as_stdout =
      ": it is the tool's standard output, where the intro's closing "
      "text goes\n";
  const struct {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {{"--gif", "/dev/stdout"}, "--gif /dev/stdout" + as_stdout},
      {{"--text", "/dev/fd/1"}, "--text /dev/fd/1" + as_stdout},
      {{"--png", "end:" + dir + "/out.mp4"}, "--png " + dir + "/out.mp4" + as_stdout},
      {{"--video", dir + "/out.mp4"}, "--video " + dir + "/out.mp4" + as_stdout},
      {{"--video", dir + "/f.mp4"},
       "--video " + dir +
           "/f.mp4: a FIFO, which can't seek back as an .mp4 video must (a .webm or .mkv one "
           "needn't)\n"},
  };
  for (const auto& c : cases) {
    std::string command = "exec \"$0\" --key 900:Esc";
    for (const std::string& option : c.options) command += " '" + option + "'";
    Child run;
    ChildOptions handles;
    handles.input = handles.output = Handle::kNull;
    handles.error = Handle::kPipe;
    run.Start({"/bin/sh", "-c", command + " > \"$1\"", kCapture, dir + "/stdout.txt"}, handles);
    EXPECT_EQ(run.Wait(20), 2) << c.options[1] << " (none: still waiting)";
    EXPECT_EQ(run.Error(), "adintro-capture: " + c.message) << c.options[1];
    EXPECT_EQ(ReadFile(dir + "/stdout.txt"), "") << c.options[1];
    EXPECT_TRUE(fs::is_fifo(dir + "/f.mp4"));
  }
}

TEST(CaptureOutput, StandardOutputNamedAsAFileGetsTheTextAfterTheIntros) {
  const ProcessResult run = RunProcess({kCapture, "--key", "900:Esc", "--text", "/dev/stdout"});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_output, "\r\nCoded by : Riri, Rezovudav\r\n" + ReferenceText());
}

TEST(CaptureOutput, WriteOutputFileReplacesOnlyWhenComplete) {
  const std::string dir = FreshFolder("capture_output_unit");
  const std::string path = dir + "/a.txt";
  std::string error;
  ASSERT_TRUE(WriteOutputFile(path, "first", error)) << error;
  ASSERT_TRUE(WriteOutputFile(path, "second", error)) << error;
  EXPECT_EQ(ReadFile(path), "second");
  {
    CaptureOutput output(path);
    ASSERT_TRUE(output.Begin(error)) << error;
    EXPECT_NE(output.WritePath(), path);
    WriteFile(output.WritePath(), "never committed");
  }
  EXPECT_EQ(ReadFile(path), "second");
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{"a.txt"});
  CaptureOutput device("/dev/null");
  ASSERT_TRUE(device.Begin(error));
  EXPECT_EQ(device.WritePath(), "/dev/null");
}

}  // namespace
