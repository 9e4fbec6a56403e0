// adintro-capture --video: each format read back by Debian's ffprobe and ffmpeg as a player
// reads it (its frames, their times, their pictures against the PNGs of the same retraces),
// the .mp4's peak memory, and the failures: a full device, a folder that can't be written to,
// an unknown format.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/files.h"
#include "tests/support/picture.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

const std::string kCapture = ADINTRO_CAPTURE_BINARY;
constexpr double kLossless = INFINITY;

struct Format {
  std::string extension, codec, pixels;
  int scale;
  // The lowest PSNR over the RGB of a frame that a decoded frame may have against its PNG
  // (kLossless: equal byte for byte), at the three retraces the test compares. H.264 stays
  // above 43.1 dB on every frame of the first 20 s of the animation; VP9 at its settings gives
  // 43 to 47 dB at these three and goes down to 38.1 dB on a few others (bench/README.md).
  double least_psnr;
  // The stream's clock as ffprobe gives it: MP4 counts 1001 ticks a frame, so every frame is
  // at its exact time; Matroska counts whole milliseconds (FFmpeg 5.1 has no finer scale), as
  // adintro-capture(1) says.
  std::string time_base;
};

void PrintTo(const Format& format, std::ostream* out) {
  *out << format.extension;
}

const Format kFormats[] = {
    {"mp4", "h264", "yuv420p", 2, 40.0, "1/60000"},
    {"webm", "vp9", "yuv420p", 2, 40.0, "1/1000"},
    {"mkv", "ffv1", "bgr0", 1, kLossless, "1/1000"},
};

// ffprobe's "key=value" lines of the first video stream and the container.
std::map<std::string, std::string> Probe(const std::string& path) {
  const ProcessResult probe = RunProcess(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
       "stream=codec_name,pix_fmt,width,height,time_base,r_frame_rate,avg_frame_rate,"
       "nb_read_frames:format=duration",
       "-of", "default=noprint_wrappers=1", path});
  std::map<std::string, std::string> fields;
  std::istringstream lines(probe.standard_output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

// "60000/1001" as a number.
double Rational(const std::string& text) {
  const size_t slash = text.find('/');
  return slash == std::string::npos
             ? std::stod(text)
             : std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// The frames' times in the stream's ticks, in the order they are shown.
std::vector<int64_t> PresentationTimes(const std::string& path) {
  const ProcessResult probe = RunProcess({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                          "-show_entries", "packet=pts", "-of", "csv=p=0", path});
  std::vector<int64_t> times;
  std::istringstream lines(probe.standard_output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) times.push_back(std::stoll(line));
  }
  std::sort(times.begin(), times.end());
  return times;
}

// The frames numbered `numbers` (from 0), decoded by ffmpeg into RGB as a player shows them.
std::vector<RgbImage> DecodeFrames(const std::string& path, const std::vector<int>& numbers,
                                   int width, int height) {
  std::string select = "select=";
  for (const int n : numbers) {
    select += (n == numbers.front() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
  }
  const ProcessResult decode =
      RunProcess({"ffmpeg", "-v", "error", "-i", path, "-vf", select, "-vsync", "passthrough", "-f",
                  "rawvideo", "-pix_fmt", "rgb24", "-"});
  const size_t size = size_t(width) * height * 3;
  std::vector<RgbImage> frames;
  for (size_t at = 0; at + size <= decode.standard_output.size(); at += size) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(decode.standard_output.data() + at);
    frames.push_back({width, height, std::vector<uint8_t>(bytes, bytes + size)});
  }
  return frames;
}

// `image` with each pixel repeated `scale` x `scale` times.
RgbImage Enlarged(const RgbImage& image, int scale) {
  RgbImage out{image.width * scale, image.height * scale, {}};
  out.rgb.resize(size_t(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* from = &image.rgb[(size_t(y / scale) * image.width + x / scale) * 3];
      std::copy(from, from + 3, &out.rgb[(size_t(y) * out.width + x) * 3]);
    }
  }
  return out;
}

// The peak signal-to-noise ratio over every RGB sample, in dB; infinite when equal.
double Psnr(const RgbImage& a, const RgbImage& b) {
  double squares = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = double(a.rgb[i]) - double(b.rgb[i]);
    squares += d * d;
  }
  if (squares == 0) return kLossless;
  return 10 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / squares);
}

class CaptureVideo : public ::testing::TestWithParam<Format> {};

// The end of the fade-in and the animation up to Esc: the run's last retrace is 1000, at the
// end of which the animation reads the key and the program returns to text mode, which ends
// the recording. Frame N of the clip is retrace 740 + N.
TEST_P(CaptureVideo, EveryRetraceIsAFrameAtItsTimeAndShowsThePngOfItsRetrace) {
  const Format& format = GetParam();
  const std::string dir = FreshFolder(format.extension);
  const std::string path = dir + "/run." + format.extension;
  const uint32_t from = 740, last = 1000;
  const std::vector<uint32_t> retraces = {745, 900, last};
  std::vector<std::string> argv = {kCapture, "--time", "01:02:03.04", "--video", path,
                                   "--from", "740",    "--key",       "1000:Esc"};
  for (const uint32_t retrace : retraces) {
    argv.insert(argv.end(), {"--png", std::to_string(retrace) + ":" + dir + "/" +
                                          std::to_string(retrace) + ".png"});
  }
  argv.insert(argv.end(), {"--", "4"});
  const ProcessResult run = RunProcess(argv);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");

  const uint32_t frames = last - from + 1;
  std::map<std::string, std::string> probe = Probe(path);
  EXPECT_EQ(probe["codec_name"], format.codec);
  EXPECT_EQ(probe["pix_fmt"], format.pixels);
  EXPECT_EQ(probe["width"], std::to_string(640 * format.scale));
  EXPECT_EQ(probe["height"], std::to_string(480 * format.scale));
  EXPECT_EQ(probe["nb_read_frames"], std::to_string(frames));
  const double seconds = frames * 1001.0 / 60000;
  // The containers' headers give the length in milliseconds.
  EXPECT_NEAR(std::stod(probe["duration"]), seconds, 0.001) << probe["duration"];
  // MP4 keeps the clock of 1001/60000 s. Matroska counts in milliseconds, and states the
  // frame's length in nanoseconds, which ffprobe shows as the nearest fraction it can.
  if (format.extension == "mp4") {
    EXPECT_EQ(probe["r_frame_rate"], "60000/1001");
    EXPECT_EQ(probe["avg_frame_rate"], "60000/1001");
  } else {
    EXPECT_NEAR(Rational(probe["avg_frame_rate"]), 60000.0 / 1001, 1e-5) << probe["avg_frame_rate"];
  }
  // Frame N at N x 1001/60000 s, to the nearest tick of the stream's clock: exact in MP4,
  // within half a millisecond in Matroska.
  const std::string& tick = probe["time_base"];
  ASSERT_EQ(tick, format.time_base);
  const int64_t tick_num = std::stoll(tick), tick_den = std::stoll(tick.substr(tick.find('/') + 1));
  const std::vector<int64_t> times = PresentationTimes(path);
  ASSERT_EQ(times.size(), frames);
  for (uint32_t n = 0; n < frames; ++n) {
    const int64_t expected =
        (2 * int64_t(n) * 1001 * tick_den + 60000 * tick_num) / (2 * 60000 * tick_num);
    ASSERT_EQ(times[n], expected) << "frame " << n << " in ticks of " << tick;
  }

  std::vector<int> numbers;
  for (const uint32_t retrace : retraces) numbers.push_back(int(retrace - from));
  const std::vector<RgbImage> decoded =
      DecodeFrames(path, numbers, 640 * format.scale, 480 * format.scale);
  ASSERT_EQ(decoded.size(), retraces.size());
  for (size_t i = 0; i < retraces.size(); ++i) {
    const RgbImage png = ReadPng(dir + "/" + std::to_string(retraces[i]) + ".png");
    ASSERT_EQ(png.width, 640) << retraces[i];
    const RgbImage expected = Enlarged(png, format.scale);
    const double psnr = Psnr(decoded[i], expected);
    if (format.least_psnr == kLossless) {
      EXPECT_TRUE(decoded[i].rgb == expected.rgb)
          << "retrace " << retraces[i] << ": " << psnr << " dB";
    } else {
      EXPECT_GE(psnr, format.least_psnr) << "retrace " << retraces[i];
    }
    std::printf("%s, retrace %u: %.2f dB\n", format.extension.c_str(), retraces[i], psnr);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureVideo, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return info.param.extension; });

// x264 holds a frame of 1280 x 960 for each thread, reference and B-frame and its look-ahead:
// its settings bound the tool's peak memory to under 250 MB whatever the clip's length, where
// a thread per core and the look-ahead took 590 MB for this second of video on 15 cores and
// 650 MB for 20 s. The peak comes within the first frames. Not in the sanitizer build, whose
// allocator keeps freed memory back.
TEST(CaptureVideoMemory, AnMp4PeaksUnder250Mb) {
#ifdef ADINTRO_SANITIZE
  GTEST_SKIP() << "the sanitizer's allocator holds more memory";
#endif
  const std::string path = FreshFolder("capture_video_memory") + "/run.mp4";
  Child child;
  ASSERT_TRUE(child.Start({kCapture, "--time", "12:00:00.00", "--video", path, "--from", "757",
                           "--key", "816:Esc", "--", "4"},
                          Detached()));
  rusage usage{};
  ASSERT_EQ(child.Wait(kForever, &usage), 0);
  ASSERT_EQ(PresentationTimes(path).size(), 60u);
  EXPECT_LT(usage.ru_maxrss, 250 * 1024) << "kB";
  std::printf(".mp4 of 60 frames: peak %ld kB\n", usage.ru_maxrss);
}

std::string NotWritten(const std::string& path, const std::string& reason) {
  return "adintro-capture: " + path + " not written: " + reason + " (the intro's exit code: 0)\n";
}

const std::string kClosingText = "\r\nCoded by : Riri, Rezovudav\r\n";

TEST(CaptureVideoFailure, AFullDeviceOrAFolderNobodyMayWriteToGives125AndNoFile) {
  const std::string dir = FreshFolder("capture_video_failures");
  for (const Format& format : kFormats) {
    // The name chooses the format; the link leads to the device.
    const std::string full = dir + "/full." + format.extension;
    fs::create_symlink("/dev/full", full);
    const struct {
      std::string path, reason;
    } cases[] = {
        {full, "No space left on device"},
        // sysfs lets no one, root included, make a file in it.
        {"/sys/run." + format.extension, "Permission denied"},
        {dir + "/missing/run." + format.extension, "No such file or directory"},
    };
    for (const auto& c : cases) {
      const ProcessResult run = RunProcess({kCapture, "--key", "900:Esc", "--video", c.path});
      EXPECT_EQ(run.exit_code, 125) << c.path;
      EXPECT_EQ(run.standard_error, NotWritten(c.path, c.reason));
      EXPECT_EQ(run.standard_output, kClosingText) << c.path;
    }
    fs::remove(full);
    // A file that may grow to 100 KB only: the write fails part of the way, and the file
    // written beside the target goes.
    const std::string limited = dir + "/limited." + format.extension;
    const ProcessResult run =
        RunProcess({"/bin/sh", "-c", "ulimit -f 200 && exec \"$0\" --key 900:Esc --video \"$1\"",
                    kCapture, limited});
    EXPECT_EQ(run.exit_code, 125) << limited << " (128 + N: killed by signal N)";
    EXPECT_EQ(run.standard_error, NotWritten(limited, "File too large"));
  }
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists("/sys/run.mp4"));
}

// A read-only file system, mounted for the child alone in namespaces of its own (this works
// as root and as a user, where the kernel allows user namespaces).
TEST(CaptureVideoFailure, AReadOnlyFolderGives125) {
  const std::string dir = FreshFolder("capture_video_read_only");
  for (const Format& format : kFormats) {
    const std::string path = dir + "/run." + format.extension;
    const ProcessResult run = RunProcess(
        {"unshare", "--map-root-user", "--mount", "/bin/sh", "-c",
         "mount -t tmpfs -o ro tmpfs \"$1\" || exit 77; exec \"$0\" --key 900:Esc --video \"$2\"",
         kCapture, dir, path});
    if (run.exit_code == 77 || run.standard_error.find("unshare:") == 0) {
      GTEST_SKIP() << "no mount namespace here: " << run.standard_error;
    }
    EXPECT_EQ(run.exit_code, 125) << format.extension;
    EXPECT_EQ(run.standard_error, NotWritten(path, "Read-only file system"));
    EXPECT_EQ(run.standard_output, kClosingText);
  }
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{});
}

// Short of memory, the encoder fails in one of several places as the limit grows, and libx264
// prints "x264 [error]: malloc of size N failed" itself where an allocation of its own fails:
// whatever the libraries say goes into the tool's one line. AddressSanitizer's shadow memory
// can't start under a limit of address space.
TEST(CaptureVideoFailure, ShortOfMemoryTheLibrariesMessagesGoIntoTheToolsOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limits";
#endif
  const std::string dir = FreshFolder("capture_video_memory");
  int failed = 0;
  for (int limit_mb = 300; limit_mb <= 1200; limit_mb += 100) {
    const std::string path = dir + "/run.mp4";
    const ProcessResult run =
        RunProcess({"/bin/sh", "-c",
                    "ulimit -v " + std::to_string(limit_mb * 1000) +
                        " && exec \"$0\" --video \"$1\" --from 1 --to 30 --max-retraces 40 -- 4",
                    kCapture, path});
    SCOPED_TRACE(std::to_string(limit_mb) + " MB: " + run.standard_error);
    ASSERT_TRUE(run.exit_code == 124 || run.exit_code == 125);  // the run or the video ended
    if (run.exit_code == 124) {
      fs::remove(path);
      continue;
    }
    ++failed;
    const std::string line = "adintro-capture: " + path + " not written: ";
    EXPECT_EQ(run.standard_error.rfind(line, 0), 0u);
    EXPECT_EQ(run.standard_error.find('\n'), run.standard_error.size() - 1);
    EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{});
  }
  EXPECT_GT(failed, 0) << "no limit made the encoder fail";
}

TEST(CaptureVideoFailure, AnUnknownEndingIsABadCommandLineBeforeTheRun) {
  const std::string dir = FreshFolder("capture_video_endings");
  for (const std::string name : {"run.avi", "run.gif", "mp4", "run.mp4.tmp", "run."}) {
    const ProcessResult run =
        RunProcess({kCapture, "--key", "900:Esc", "--video", dir + "/" + name});
    EXPECT_EQ(run.exit_code, 2) << name;
    EXPECT_EQ(run.standard_error, "adintro-capture: --video " + dir + "/" + name +
                                      ": the file name must end in .mp4 (H.264), .webm (VP9) or "
                                      ".mkv (FFV1, lossless)\n");
    EXPECT_EQ(run.standard_output, "") << name;  // the intro never ran
  }
  EXPECT_EQ(FileNamesIn(dir), std::vector<std::string>{});
}

}  // namespace
