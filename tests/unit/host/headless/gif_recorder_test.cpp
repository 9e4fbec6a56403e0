// Animated GIF recording: the recorder on made-up screens, and adintro-capture --gif on whole
// runs, each decoded with giflib and drawn frame over frame as a viewer shows it.
#include "host/headless/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "host/common/frame_rgb.h"
#include "tests/support/picture.h"
#include "tests/support/process.h"
#include "tests/support/child.h"

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
const std::string kCapture = ADINTRO_CAPTURE_BINARY;

// The start of retrace `retrace` in hundredths of a second, rounded: 420000 pixel clocks of
// 25.175 MHz per frame.
int Hundredths(uint64_t retrace) {
  return int((retrace * 42'000'000 + 12'587'500) / 25'175'000);
}

struct DecodedFrame {
  GifRect rect;
  int delay = 0;
  RgbImage picture;  // the screen after this frame is drawn over the ones before
};

struct DecodedGif {
  bool read = false;
  std::string version;
  int width = 0, height = 0;
  bool loops_forever = false;
  std::vector<DecodedFrame> frames;
};

bool IsLoopForever(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    const ExtensionBlock& name = blocks[i];
    const ExtensionBlock& data = blocks[i + 1];
    if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
        std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 &&
        data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 && data.Bytes[0] == 1 &&
        data.Bytes[1] == 0 && data.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

DecodedGif DecodeGif(const std::string& path, bool keep_pictures = true) {
  DecodedGif decoded;
  std::ifstream file(path, std::ios::binary);
  decoded.version.resize(6);
  file.read(decoded.version.data(), 6);
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return decoded;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return decoded;
  }
  decoded.read = true;
  decoded.width = gif->SWidth, decoded.height = gif->SHeight;
  decoded.loops_forever =
      IsLoopForever(gif->ExtensionBlocks, gif->ExtensionBlockCount) ||
      (gif->ImageCount > 0 &&
       IsLoopForever(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount));
  RgbImage screen{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 3)};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    DecodedFrame frame;
    frame.rect = {desc.Left, desc.Top, desc.Width, desc.Height};
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const GifColorType& c = colours->Colors[image.RasterBits[y * desc.Width + x]];
        uint8_t* out = &screen.rgb[(size_t(desc.Top + y) * kWidth + desc.Left + x) * 3];
        out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue;
      }
    }
    if (keep_pictures) frame.picture = screen;
    decoded.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

bool SamePicture(const RgbImage& a, const RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

int TotalDelay(const DecodedGif& gif) {
  int total = 0;
  for (const DecodedFrame& frame : gif.frames) total += frame.delay;
  return total;
}

// The frame a viewer shows `t` hundredths after the clip starts.
const DecodedFrame* FrameAt(const DecodedGif& gif, int t) {
  for (const DecodedFrame& frame : gif.frames) {
    if (t < frame.delay) return &frame;
    t -= frame.delay;
  }
  return nullptr;
}

// A made-up display: 16 distinct colours, with generations that grow on every change as the
// PC's do.
class Screen {
 public:
  Screen() : pixels_(size_t(kWidth) * kHeight, 0), text_(pc::kTextColumns * pc::kTextRows * 2) {
    for (int i = 0; i < 16; ++i) colours_[i] = {uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i)};
  }
  void Fill(const GifRect& r, uint8_t colour) {
    for (int y = r.top; y < r.top + r.height; ++y) {
      std::fill_n(&pixels_[size_t(y) * kWidth + r.left], r.width, colour);
    }
    ++pixel_generation_;
  }
  void SetColour(int index, pc::Rgb rgb) {
    colours_[index] = rgb;
    ++palette_generation_;
  }
  pc::Rgb Colour(int index) const { return colours_[index]; }
  pc::DisplayView View(pc::VideoMode mode = pc::VideoMode::kGraphics12h) const {
    pc::DisplayView view;
    view.mode = mode;
    view.pixels = pixels_.data();
    view.text = text_.data();
    view.colours = colours_;
    view.pixel_generation = pixel_generation_;
    view.palette_generation = palette_generation_;
    return view;
  }

 private:
  std::vector<uint8_t> pixels_, text_;
  std::array<pc::Rgb, 16> colours_;
  uint64_t pixel_generation_ = 1, palette_generation_ = 1;
};

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/" + name;
}

TEST(GifRecorder, StoresTheChangedRectangleAndFoldsFramesThatShowNothingNew) {
  const std::string path = TempPath("recorder_changes.gif");
  Screen screen;
  GifRecorder recorder(path, 2);
  std::vector<RgbImage> shown;  // what each frame that changes the picture shows
  auto add = [&](uint32_t retrace) {
    ASSERT_TRUE(recorder.AddFrame(retrace, screen.View())) << retrace;
  };

  screen.Fill({100, 50, 40, 30}, 1);
  screen.Fill({0, 200, 640, 10}, 2);
  add(1);  // the whole screen
  shown.push_back(RenderRgb(screen.View()));
  screen.Fill({10, 400, 3, 2}, 15);
  add(3);
  shown.push_back(RenderRgb(screen.View()));
  add(5);                            // nothing touched
  screen.Fill({10, 400, 3, 2}, 15);  // drawn again the same
  add(7);
  screen.SetColour(1, {1, 2, 3});  // only the block of colour 1 looks different
  add(9);
  shown.push_back(RenderRgb(screen.View()));
  screen.SetColour(3, screen.Colour(1));  // a colour no pixel has yet
  add(11);
  screen.Fill({110, 60, 5, 5}, 3);  // another index, the same colour
  add(13);
  screen.Fill({5, 7, 1, 1}, 4);
  screen.Fill({600, 300, 1, 1}, 4);
  add(15);
  shown.push_back(RenderRgb(screen.View()));
  recorder.Finish();
  EXPECT_EQ(recorder.Error(), "");
  EXPECT_EQ(recorder.Frames(), 4u);

  const DecodedGif gif = DecodeGif(path);
  ASSERT_TRUE(gif.read);
  EXPECT_EQ(gif.version, "GIF89a");
  EXPECT_EQ(gif.width, kWidth);
  EXPECT_EQ(gif.height, kHeight);
  EXPECT_TRUE(gif.loops_forever);
  ASSERT_EQ(gif.frames.size(), 4u);
  const GifRect rects[] = {
      {0, 0, kWidth, kHeight}, {10, 400, 3, 2}, {100, 50, 40, 30}, {5, 7, 596, 294}};
  // Retraces 1, 3, 9, 15 and the end at 17 begin 2, 5, 15, 25 and 28 hundredths in.
  const int delays[] = {3, 10, 10, 3};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gif.frames[i].rect, rects[i]) << i;
    EXPECT_EQ(gif.frames[i].delay, delays[i]) << i;
    EXPECT_TRUE(SamePicture(gif.frames[i].picture, shown[i])) << i;
  }
}

TEST(GifRecorder, DelaysAddUpToTheTimelinesTime) {
  const struct {
    uint32_t from, every;
    std::vector<int> delays;
  } cases[] = {
      {1, 2, {3, 3, 4, 3, 3, 4}}, {2, 2, {4, 3, 3, 4, 3, 3}}, {1, 1, {1, 2, 2, 1, 2, 2}},
      {1, 3, {5, 5, 5, 5}},       {1, 60, {100, 100, 100}},
  };
  for (const auto& c : cases) {
    const std::string path = TempPath("recorder_delays.gif");
    Screen screen;
    GifRecorder recorder(path, c.every);
    for (size_t i = 0; i < c.delays.size(); ++i) {
      screen.Fill({int(i), 0, 1, 1}, 9);
      recorder.AddFrame(c.from + uint32_t(i) * c.every, screen.View());
    }
    recorder.Finish();
    const DecodedGif gif = DecodeGif(path, false);
    std::vector<int> delays;
    for (const DecodedFrame& frame : gif.frames) delays.push_back(frame.delay);
    EXPECT_EQ(delays, c.delays) << "from " << c.from << " every " << c.every;
  }

  // 20 s of frames a second apart: 1.001 s each, rounded so that the sum stays 2002.
  const std::string path = TempPath("recorder_long.gif");
  Screen screen;
  GifRecorder recorder(path, 60);
  for (uint32_t i = 0; i < 20; ++i) {
    screen.Fill({int(i), 0, 1, 1}, 9);
    recorder.AddFrame(1 + i * 60, screen.View());
  }
  recorder.Finish();
  const DecodedGif gif = DecodeGif(path, false);
  ASSERT_EQ(gif.frames.size(), 20u);
  for (const DecodedFrame& frame : gif.frames)
    EXPECT_TRUE(frame.delay == 100 || frame.delay == 101);
  EXPECT_EQ(TotalDelay(gif), 2002);
}

TEST(GifRecorder, ADelayBeyondSixteenBitsGoesOnInAOnePixelFrame) {
  const std::string path = TempPath("recorder_hold.gif");
  Screen screen;
  screen.Fill({0, 0, 1, 1}, 7);
  GifRecorder recorder(path, 40000);
  ASSERT_TRUE(recorder.AddFrame(1, screen.View()));
  recorder.Finish();
  const DecodedGif gif = DecodeGif(path);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].delay, 65535);
  EXPECT_EQ(gif.frames[1].rect, (GifRect{0, 0, 1, 1}));
  EXPECT_EQ(gif.frames[1].delay, Hundredths(40001) - Hundredths(1) - 65535);
  EXPECT_TRUE(SamePicture(gif.frames[1].picture, RenderRgb(screen.View())));
}

TEST(GifRecorder, TextModeEndsTheRecording) {
  const std::string path = TempPath("recorder_text.gif");
  Screen screen;
  GifRecorder recorder(path, 2);
  EXPECT_TRUE(recorder.AddFrame(1, screen.View()));
  screen.Fill({0, 0, 8, 8}, 5);
  EXPECT_TRUE(recorder.AddFrame(3, screen.View()));
  EXPECT_FALSE(recorder.AddFrame(5, screen.View(pc::VideoMode::kText03h)));
  screen.Fill({0, 0, 8, 8}, 6);
  EXPECT_FALSE(recorder.AddFrame(7, screen.View()));
  recorder.Finish();
  EXPECT_EQ(recorder.Error(), "");
  const DecodedGif gif = DecodeGif(path, false);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].delay, Hundredths(5) - Hundredths(3));
}

TEST(GifRecorder, WithoutAGraphicsFrameNoFileIsMade) {
  const std::string path = TempPath("recorder_none.gif");
  std::filesystem::remove(path);
  Screen screen;
  GifRecorder recorder(path, 2);
  EXPECT_FALSE(recorder.AddFrame(1, screen.View(pc::VideoMode::kText03h)));
  recorder.Finish();
  EXPECT_EQ(recorder.Frames(), 0u);
  EXPECT_EQ(recorder.Error(), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GifRecorder, WriteFailuresAreReported) {
  Screen screen;
  GifRecorder missing_folder(TempPath("no_such_folder/x.gif"), 2);
  EXPECT_FALSE(missing_folder.AddFrame(1, screen.View()));
  EXPECT_EQ(missing_folder.Error(), "No such file or directory");

  GifRecorder full_device("/dev/full", 2);
  for (uint32_t retrace = 1; retrace < 40; retrace += 2) {
    screen.Fill({0, int(retrace), kWidth, 1}, uint8_t(retrace % 16));
    if (!full_device.AddFrame(retrace, screen.View())) break;
  }
  full_device.Finish();
  EXPECT_EQ(full_device.Error(), "No space left on device");
}

// Runs a shell command on a pseudo-terminal and returns what the terminal received.
std::string RunOnTerminal(const std::string& command) {
  ChildOptions options;
  options.terminal = true;
  Child shell;
  if (!shell.Start({"/bin/sh", "-c", command}, options)) return "no pseudo-terminal";
  shell.Wait();
  return shell.Received();
}

TEST(CaptureGif, FramesEqualThePngCapturesOfTheSameRetraces) {
  // The end of the fade-in, the animation, its credits line held until Esc.
  const uint32_t from = 740, to = 850, every = 3;
  const std::string dir = TempPath("capture_gif_frames");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  const std::string path = dir + "/run.gif";
  std::vector<std::string> argv = {kCapture, "--gif", path,      "--from", "740",
                                   "--to",   "850",   "--every", "3",      "--key",
                                   "780:M",  "--key", "830:Esc", "--time", "01:02:03.04"};
  for (uint32_t retrace = from; retrace <= 830; retrace += every) {  // the run's last is 830
    argv.insert(argv.end(), {"--png", std::to_string(retrace) + ":" + dir + "/" +
                                          std::to_string(retrace) + ".png"});
  }
  argv.insert(argv.end(), {"--", "4"});
  const ProcessResult run = RunProcess(argv);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;

  std::vector<std::pair<uint32_t, RgbImage>> captures;
  for (uint32_t retrace = from; retrace <= to; retrace += every) {
    RgbImage png = ReadPng(dir + "/" + std::to_string(retrace) + ".png");
    if (png.width > 0) captures.emplace_back(retrace, std::move(png));
  }
  ASSERT_EQ(captures.back().first, 830u);  // the run ends after Esc, in this frame
  size_t distinct = 0;
  for (size_t i = 0; i < captures.size(); ++i) {
    distinct += i == 0 || !SamePicture(captures[i].second, captures[i - 1].second);
  }
  ASSERT_LT(distinct, captures.size());  // the credits line stands still

  const DecodedGif gif = DecodeGif(path);
  ASSERT_TRUE(gif.read);
  EXPECT_TRUE(gif.loops_forever);
  ASSERT_EQ(gif.frames.size(), distinct);
  EXPECT_EQ(gif.frames[0].rect, (GifRect{0, 0, kWidth, kHeight}));
  EXPECT_EQ(TotalDelay(gif), Hundredths(830 + every) - Hundredths(from));
  for (const auto& [retrace, png] : captures) {
    const DecodedFrame* frame = FrameAt(gif, Hundredths(retrace) - Hundredths(from));
    ASSERT_NE(frame, nullptr) << retrace;
    EXPECT_TRUE(SamePicture(frame->picture, png)) << "retrace " << retrace;
  }
}

TEST(CaptureGif, AWholeRunIsRecordedWithoutProgressWhenStandardErrorIsNoTerminal) {
  const std::string path = TempPath("capture_whole.gif");
  const ProcessResult run = RunProcess({kCapture, "--gif", path, "--max-retraces", "300"});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.standard_error, "");
  const DecodedGif gif = DecodeGif(path, false);
  ASSERT_TRUE(gif.read);
  EXPECT_TRUE(gif.loops_forever);
  ASSERT_GT(gif.frames.size(), 1u);
  EXPECT_EQ(gif.frames[0].rect, (GifRect{0, 0, kWidth, kHeight}));
  // Retraces 1, 3, ..., 299, each shown until the next; the last until 301.
  EXPECT_EQ(TotalDelay(gif), Hundredths(301) - Hundredths(1));
}

TEST(CaptureGif, AProgressLineIsDrawnAndErasedBeforeTheProgramsOutputOnATerminal) {
  const std::string path = TempPath("capture_progress.gif");
  const std::string received =
      RunOnTerminal("'" + kCapture + "' --gif '" + path + "' --key 400:Esc");
  const size_t progress = received.find("\radintro-capture: recording " + path + ": retrace 121, ");
  const size_t credits = received.find("Coded by");
  ASSERT_NE(progress, std::string::npos) << received;
  ASSERT_NE(credits, std::string::npos) << received;
  const size_t erase = received.rfind("\r\x1b[K", credits);
  ASSERT_NE(erase, std::string::npos);
  EXPECT_LT(progress, erase);
  EXPECT_EQ(received.find_first_not_of("\r\n", erase + 4), credits) << received;
  EXPECT_EQ(received.find("adintro-capture", credits), std::string::npos) << received;
  EXPECT_TRUE(DecodeGif(path, false).read);
}

TEST(CaptureGif, ARecordingThatStartsAfterTheRunIsNotWritten) {
  const std::string path = TempPath("capture_late.gif");
  std::filesystem::remove(path);
  const ProcessResult run =
      RunProcess({kCapture, "--gif", path, "--from", "500", "--max-retraces", "300"});
  EXPECT_EQ(run.exit_code, 125);
  EXPECT_EQ(run.standard_error, "adintro-capture: " + path +
                                    " not written: the run ended at retrace 300, before retrace "
                                    "500 (the intro's exit code: 124)\n");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CaptureGif, ABadValueStopsTheToolWithCode2) {
  const std::string path = TempPath("capture_bad.gif");
  std::filesystem::remove(path);
  const ProcessResult run = RunProcess({kCapture, "--gif", path, "--every", "0"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.standard_error, "adintro-capture: --every 0: the step must be 1 or more\n");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CaptureGif, WithoutAnEndTheRecordingTakesTheFirstTwentySecondsOfTheAnimation) {
  const std::string path = TempPath("capture_default.gif");
  std::filesystem::remove(path);
  const ProcessResult run = RunProcess({kCapture, "--time", "12:00:00.00", "--gif", path});
  EXPECT_EQ(run.exit_code, 0);  // the tool ends the run once the recording is complete
  const std::regex said("adintro-capture: recorded retraces 757 to 1956 \\(20\\.0 s\\) to " + path +
                        ", [0-9.]+ (MB|kB)\n");
  EXPECT_TRUE(std::regex_match(run.standard_error, said)) << run.standard_error;
  const DecodedGif gif = DecodeGif(path, false);
  ASSERT_TRUE(gif.read);
  EXPECT_EQ(TotalDelay(gif), Hundredths(1957) - Hundredths(757));
}

TEST(CaptureGif, ARecordingOfTheDefaultLengthEndsTheRunWhenAllThatWasAskedForIsDone) {
  // The screen at the end is the one of the retrace where the run was ended: the recording's
  // last, or a later one that a PNG asks for.
  const struct {
    std::vector<std::string> options;
    uint32_t last;
  } cases[] = {
      {{}, 1956},
      {{"--png", "1200:"}, 1956},
      {{"--png", "2500:"}, 2500},
      {{"--from", "3000"}, 4199},
  };
  const std::string dir = TempPath("capture_default_end");
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    std::vector<std::string> argv = {kCapture,
                                     "--time",
                                     "12:00:00.00",
                                     "--gif",
                                     dir + "/a.gif",
                                     "--png",
                                     std::to_string(c.last) + ":" + dir + "/last.png",
                                     "--png",
                                     "end:" + dir + "/end.png"};
    for (const std::string& option : c.options) {
      argv.push_back(option.back() == ':' ? option + dir + "/asked.png" : option);
    }
    argv.insert(argv.end(), {"--", "4"});
    const ProcessResult run = RunProcess(argv);
    const std::string what = ::testing::PrintToString(c.options);
    EXPECT_EQ(run.exit_code, 0) << what << run.standard_error;
    const RgbImage last = ReadPng(dir + "/last.png"), end = ReadPng(dir + "/end.png");
    ASSERT_EQ(last.width, kWidth) << what;
    EXPECT_TRUE(SamePicture(last, end)) << what;
    EXPECT_EQ(std::filesystem::exists(dir + "/asked.png"),
              !c.options.empty() && c.options[0] == "--png")
        << what;
  }
}

}  // namespace
