// The web page's pacing: the PC on virtual time held back to the browser's animation frames.
// A simulated browser stamps animation frames at a display's refresh rate and hands keys to
// the page between them; the intro must draw the same frame at every retrace as on the
// headless host, and each animation frame must show the last retrace begun by its time.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/common/ibm_keys.h"
#include "host/common/program.h"
#include "host/web/paced_host.h"
#include "pc/machine.h"
#include "pc/timeline.h"
#include "tests/support/run.h"

namespace {

const pc::TimeOfDay kStart{12, 0, 0, 0};
const double kRetraceMs = 1e3 * double(pc::kClocksPerFrame) / double(pc::kPixelClockHz);
// The frame at each retrace as the headless host gives it: the intro, kind 4; M shows the
// credits line and x then ends the animation.
const std::vector<std::pair<uint32_t, std::string>> kKeys = {{790, "M"}, {820, "x"}};

// FNV-1a over what the display shows.
uint64_t FrameHash() {
  const pc::DisplayView view = pc::Display();
  uint64_t h = 0xcbf29ce484222325u;
  const auto add = [&h](const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3u;
  };
  const uint8_t mode = uint8_t(view.mode);
  add(&mode, 1);
  if (view.mode == pc::VideoMode::kGraphics12h) {
    add(view.pixels, size_t(pc::kScreenWidth) * pc::kScreenHeight);
  } else {
    add(view.text, size_t(pc::kTextColumns) * pc::kTextRows * 2);
  }
  add(reinterpret_cast<const uint8_t*>(view.colours.data()), sizeof view.colours);
  return h;
}

struct ShownFrame {
  double frame_ms;
  uint32_t retrace;
  uint64_t hash;
};

// A browser: animation frames every `period_ms` from `first_ms`, keys between them, and
// optionally a span in which the page is hidden and gets no animation frames.
class SimulatedPage : public PacedHost {
 public:
  SimulatedPage(double period_ms, double first_ms) : PacedHost(0, kStart), period_(period_ms) {
    next_ms_ = first_ms;
  }
  void AddKey(double ms, BiosKeystroke key) { keys_.push_back({ms, key}); }
  void HideBetween(double from_ms, double to_ms) { hide_ = {from_ms, to_ms}; }

  void OnRetrace(uint32_t number) override {
    PacedHost::OnRetrace(number);
    hashes.push_back(FrameHash());
  }
  int WriteStandardOutput(const uint8_t* data, size_t size) override {
    output.append(reinterpret_cast<const char*>(data), size);
    return 0;
  }
  int WriteStandardError(const uint8_t*, size_t) override { return 0; }
  bool StandardOutputIsConsole() override { return false; }  // as on the headless host

  std::vector<uint64_t> hashes;  // at each retrace, from the first
  std::vector<ShownFrame> shown;
  std::vector<double> frames;  // every animation frame's time
  std::string output;

 protected:
  double NextAnimationFrame() override {
    double ms = next_ms_;
    next_ms_ += period_;
    if (hide_ && ms >= hide_->first) {
      Hidden(hide_->first);
      while (ms < hide_->second) ms = next_ms_, next_ms_ += period_;
      Shown(hide_->second);
      hide_.reset();
    }
    while (!keys_.empty() && keys_.front().first < ms) {
      KeyArrived(keys_.front().first, keys_.front().second);
      keys_.erase(keys_.begin());
    }
    frame_ms_ = ms;
    frames.push_back(ms);
    return ms;
  }
  void ShowRetrace(uint32_t number) override { shown.push_back({frame_ms_, number, FrameHash()}); }

 private:
  double period_, next_ms_, frame_ms_ = 0;
  std::vector<std::pair<double, BiosKeystroke>> keys_;
  std::optional<std::pair<double, double>> hide_;
};

struct Reference {
  std::vector<uint64_t> hashes;
  RunResult run;
};

const Reference& Headless() {
  static const Reference reference = [] {
    Reference r;
    RunScript script;
    script.command_line = "4";
    script.time = kStart;
    script.keys = kKeys;
    script.at_retrace = [&r](uint32_t) { r.hashes.push_back(FrameHash()); };
    r.run = RunHeadless(script);
    return r;
  }();
  return reference;
}

// Runs the intro on a simulated page; keys arrive 1 ms before their retrace begins, plus
// `delay_ms` of page time (the time the page spends hidden before them).
int RunPaced(SimulatedPage& page, double delay_ms = 0) {
  for (const auto& [retrace, name] : kKeys) {
    page.AddKey(retrace * kRetraceMs - 1 + delay_ms, KeystrokeForCharacter(uint8_t(name[0])));
  }
  return RunIntro(page, "4");
}

// The retrace that an animation frame at page time `ms` should show: the last one begun.
uint32_t LastBegun(double ms) {
  return uint32_t(std::floor(ms / kRetraceMs));
}

void ExpectSameRunAsHeadless(const SimulatedPage& page, int exit_code, const char* what) {
  const Reference& headless = Headless();
  EXPECT_EQ(exit_code, headless.run.exit_code) << what;
  EXPECT_EQ(page.output, headless.run.standard_output) << what;
  ASSERT_EQ(page.hashes.size(), headless.hashes.size()) << what;
  for (size_t i = 0; i < page.hashes.size(); ++i) {
    ASSERT_EQ(page.hashes[i], headless.hashes[i]) << what << ": retrace " << i + 1;
  }
  for (const ShownFrame& s : page.shown) {
    ASSERT_EQ(s.hash, headless.hashes[s.retrace - 1]) << what << ": retrace " << s.retrace;
  }
}

// Ctrl-C during the fades, by the page's time stamps: the first is the intro's key, a second
// within two seconds a stop request that ends the run at the retrace it enters.
TEST(WebPacedHost, ASecondCtrlCWithinTwoSecondsStopsTheProgram) {
  const BiosKeystroke ctrl_c = KeystrokeForCharacter(0x03);
  const struct {
    const char* what;
    std::vector<double> ctrl_c_ms;
    int exit_code;
  } cases[] = {
      {"one", {1000}, 0},
      {"two 1.5 s apart", {1000, 2500}, 255},
      {"two 2.5 s apart", {1000, 3500}, 0},
  };
  for (const auto& c : cases) {
    SimulatedPage page(1000.0 / 60, 0.3);
    for (const double ms : c.ctrl_c_ms) page.AddKey(ms, ctrl_c);
    const int exit_code = RunPaced(page);
    EXPECT_EQ(exit_code, c.exit_code) << c.what;
    if (exit_code == 255) {
      EXPECT_EQ(page.hashes.size(), size_t(LastBegun(c.ctrl_c_ms.back())) + 1) << c.what;
      EXPECT_EQ(page.output, "") << c.what;
    } else {
      EXPECT_EQ(page.output, Headless().run.standard_output) << c.what;
    }
  }
}

}  // namespace

TEST(WebPacedHost, EveryRefreshRateDrawsTheHeadlessFramesAndShowsEachRetraceAtTheNextFrame) {
  ASSERT_EQ(Headless().run.exit_code, 0);
  ASSERT_EQ(Headless().run.standard_output, kClosingText);
  const struct {
    const char* what;
    double period_ms;
    size_t frames_with_two;  // animation frames that must show two new retraces, at most
  } rates[] = {
      {"60 Hz", 1000.0 / 60, 0},
      {"144 Hz", 1000.0 / 144, 0},
      {"exactly 59.94 Hz", kRetraceMs, 0},
      {"30 Hz", 1000.0 / 30, SIZE_MAX},
  };
  for (const auto& rate : rates) {
    SimulatedPage page(rate.period_ms, 0.3);
    const int exit_code = RunPaced(page);
    ExpectSameRunAsHeadless(page, exit_code, rate.what);
    // Each animation frame that has a new retrace shows the last one begun by its time.
    size_t frame = 0, with_none = 0, with_two = 0;
    uint32_t last = 0;
    for (const ShownFrame& s : page.shown) {
      while (page.frames[frame] != s.frame_ms) {
        EXPECT_EQ(LastBegun(page.frames[frame]), last) << rate.what;
        with_none += last > 0;
        ++frame;
      }
      EXPECT_EQ(s.retrace, LastBegun(s.frame_ms)) << rate.what << " at " << s.frame_ms;
      EXPECT_GT(s.retrace, last) << rate.what;
      with_two += s.retrace - last >= 2 && last > 0;
      last = s.retrace;
      ++frame;
    }
    if (rate.frames_with_two == 0) {
      EXPECT_EQ(with_two, 0u) << rate.what;
    }
    if (rate.period_ms == kRetraceMs) {
      EXPECT_EQ(with_none, 0u) << rate.what;
    }
  }
}

TEST(WebPacedHost, AHiddenPageStopsThePcsClockAndGoesOnWhereItWas) {
  constexpr double kHideMs = 5000, kShowMs = 65000;
  SimulatedPage page(1000.0 / 60, 0.3);
  page.HideBetween(kHideMs, kShowMs);
  const int exit_code = RunPaced(page, kShowMs - kHideMs);
  ExpectSameRunAsHeadless(page, exit_code, "hidden for a minute");
  // No frame while hidden; the first after it shows the retrace after the last before it.
  for (size_t i = 1; i < page.shown.size(); ++i) {
    const ShownFrame &before = page.shown[i - 1], &after = page.shown[i];
    EXPECT_FALSE(after.frame_ms >= kHideMs && after.frame_ms < kShowMs);
    if (before.frame_ms < kHideMs && after.frame_ms >= kShowMs) {
      EXPECT_EQ(after.retrace, before.retrace + 1);
    }
  }
}
