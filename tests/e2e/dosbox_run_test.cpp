// ADINTRO.COM, the intro built for DOS, at its end in DOSBox on the test display: what it
// writes to a redirected standard output, its exit code as a batch file reads it with
// IF ERRORLEVEL, and the text screen it leaves. Keys are typed at the running program as a
// user would (tests/support/dosbox_run.h).
//
// What DOSBox 0.74 does with the break keys: a Ctrl-C is character 3 to the key read, and one
// waiting in the keyboard buffer as the closing text goes to the console is left there (the
// text is written, the exit code 0), so the check before that write is ADINTRO.COM's own.
// Ctrl-Break cannot be typed into it: Ctrl+Pause gives the Pause key's codes and Ctrl+Scroll Lock
// toggles Scroll Lock, so its BIOS never calls int 1Bh. CTRLBRK.COM (tests/support/ctrl_break.S)
// calls it instead, from the timer interrupt, as the keyboard BIOS would from its own.
#include "tests/support/dosbox_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "tests/support/emulator.h"
#include "tests/support/files.h"
#include "tests/support/test_display.h"

namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kTextWidth = 640, kTextHeight = 400, kGraphicsWidth = 640, kGraphicsHeight = 480;
constexpr uint32_t kLightGrey = 0xAAAAAA;
const std::string kClosingText = "\r\nCoded by : Riri, Rezovudav\r\n";

#define REQUIRE_DOSBOX(display)                                                     \
  REQUIRE_TEST_DISPLAY(display);                                                    \
  if (std::string(ADINTRO_COM).empty()) GTEST_SKIP() << "ADINTRO.COM is not built"; \
  if (std::string error; !DosboxRun::Available(error)) GTEST_SKIP() << error

DosboxOptions Options(const std::string& display, const std::string& name,
                      const std::string& command_tail) {
  DosboxOptions options;
  options.display = display;
  options.folder =
      ::testing::TempDir() + "/adintro_dosbox_" + name + "_" + std::to_string(getpid());
  options.program = ADINTRO_COM;
  options.command_tail = command_tail;
  options.hold_at_end = true;
  return options;
}

// Starts the run and types `keys` once the program is in mode 12h; its exit code, or -1.
int RunWithKeys(DosboxRun& run, const std::vector<std::string>& keys) {
  EXPECT_TRUE(run.Started()) << "cannot start dosbox";
  EXPECT_NE(run.WaitForProgram(), 0u) << "no DOSBox window running ADINTRO";
  EXPECT_TRUE(run.WaitForWindowSize(kGraphicsWidth, kGraphicsHeight)) << "never in mode 12h";
  for (const std::string& key : keys) run.Key(key);
  return run.WaitForExitCode().value_or(-1);
}

int LitPixels(const Shot& shot, int row, int column) {
  int lit = 0;
  for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
    for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x) lit += shot.At(x, y) != 0;
  }
  return lit;
}

// Lets DOSBox end; the run's folder stays for a look when the test failed (final.png).
void EndRun(DosboxRun& run) {
  EXPECT_TRUE(run.Finish()) << "DOSBox did not end";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.Folder());
}

bool Draws(uint8_t character) {
  return character != 0x00 && character != 0x20 && character != 0xFF;
}

// What is wrong with the final text screen, or nothing: it must hold nothing but black and light
// grey; the picture's cells in rows 0 to 20 lit exactly where the picture has a character that
// draws; below it the rows `below` (a text from row 21 on; blank where nothing stands), apart
// from the cursor's cell.
std::string TextScreenFault(const Shot& shot, const std::vector<std::string>& below,
                            int cursor_row) {
  if (shot.width != kTextWidth || shot.height != kTextHeight) {
    return "a window of " + std::to_string(shot.width) + " x " + std::to_string(shot.height);
  }
  int other_colours = 0;
  for (uint32_t p : shot.pixels) other_colours += p != 0 && p != kLightGrey;
  if (other_colours > 0) return std::to_string(other_colours) + " pixels neither black nor grey";
  int wrong = 0;
  std::string first_wrong;
  for (int row = 0; row < kTextHeight / kCellHeight; ++row) {
    for (int column = 0; column < kTextWidth / kCellWidth; ++column) {
      if (row == cursor_row && column == 0) continue;  // the cursor blinks there
      bool draws = false;
      if (row < kAdScreenRows) {
        draws = Draws(AdScreen[row * kAdScreenColumns + column][0]);
      } else if (size_t(row - kAdScreenRows) < below.size()) {
        const std::string& text = below[size_t(row - kAdScreenRows)];
        draws = size_t(column) < text.size() && Draws(uint8_t(text[size_t(column)]));
      }
      if ((LitPixels(shot, row, column) > 0) != draws && wrong++ == 0) {
        first_wrong = "row " + std::to_string(row) + ", column " + std::to_string(column);
      }
    }
  }
  if (wrong == 0) return "";
  return std::to_string(wrong) + " cells lit where nothing stands or dark where a character " +
         "does, the first at " + first_wrong;
}

// Expects the final text screen as TextScreenFault describes it, once DOSBox has drawn it: its
// window takes the text mode's size at the mode switch, and on a busy machine what it shows
// may follow a moment later, after the exit code (a shot of 640 x 400 all black). The shot is
// saved in the run's folder when it is wrong.
void ExpectTextScreen(DosboxRun& run, const std::vector<std::string>& below, int cursor_row) {
  Shot shot;
  std::string fault;
  WaitFor(
      [&] {
        shot = ParseXwd(run.Screenshot());
        fault = TextScreenFault(shot, below, cursor_row);
        return fault.empty();
      },
      10);
  EXPECT_EQ(fault, "");
  if (!fault.empty()) shot.Save(run.Folder() + "/final.png");
}

TEST(DosboxRun, MThenAKeyEndsWithTheClosingTextOnTheRedirectedOutputAndTheGreyPicture) {
  REQUIRE_DOSBOX(display);
  DosboxRun run(Options(*display, "m", "4 > OUT.TXT"));
  EXPECT_EQ(RunWithKeys(run, {"shift+m", "a"}), 0);
  EXPECT_EQ(run.File("OUT.TXT"), kClosingText);
  ExpectTextScreen(run, {}, 21);
  EndRun(run);
}

// Esc ends the animation at once; a Ctrl-C typed before it is a key that the animation reads
// and ignores, and the redirected output is no console, where it would count.
TEST(DosboxRun, EscEndsWithExitCodeZeroAndACtrlCBeforeItChangesNothing) {
  REQUIRE_DOSBOX(display);
  const std::vector<std::vector<std::string>> cases = {{"Escape"}, {"ctrl+c", "Escape"}};
  for (const auto& keys : cases) {
    SCOPED_TRACE(keys.front());
    DosboxRun run(Options(*display, "esc", "4 > OUT.TXT"));
    EXPECT_EQ(RunWithKeys(run, keys), 0);
    EXPECT_EQ(run.File("OUT.TXT"), kClosingText);
    EndRun(run);
  }
}

// With standard output on the console the closing text lands on the screen below the picture,
// unless a Ctrl-C waits in the keyboard buffer as it is written: then the program ends with
// 255 and writes nothing. The Ctrl-C stays waiting because the Esc that ends the animation is
// read from redirected standard input, while the key test asks the keyboard.
TEST(DosboxRun, OnTheConsoleTheClosingTextFollowsThePictureUnlessACtrlCWaits) {
  REQUIRE_DOSBOX(display);
  {
    SCOPED_TRACE("M, then a key");
    DosboxRun run(Options(*display, "console", "4"));
    EXPECT_EQ(RunWithKeys(run, {"shift+m", "a"}), 0);
    ExpectTextScreen(run, {"", "Coded by : Riri, Rezovudav"}, 23);
    EndRun(run);
  }
  {
    SCOPED_TRACE("a Ctrl-C waiting");
    DosboxOptions options = Options(*display, "ctrl_c", "4 < ESC.TXT");
    options.files = {{"ESC.TXT", "\x1B"}};
    DosboxRun run(options);
    EXPECT_EQ(RunWithKeys(run, {"ctrl+c"}), 255);
    ExpectTextScreen(run, {}, 21);
    EndRun(run);
  }
}

// Ctrl-Break during the animation: CTRLBRK.COM presses it 330 timer ticks (18 s) after it was
// started, when the animation (from 12.6 s on) has run for a while. The program ends at its next
// service with 255, and the closing text is never written.
TEST(DosboxRun, CtrlBreakDuringTheAnimationEndsWith255AndNoText) {
  REQUIRE_DOSBOX(display);
  if (std::string(CTRL_BREAK_COM).empty()) GTEST_SKIP() << "CTRLBRK.COM is not built";
  DosboxOptions options = Options(*display, "ctrl_break", "4 > OUT.TXT");
  options.before = "CTRLBRK.COM 330";
  options.files = {{"CTRLBRK.COM", ReadFile(CTRL_BREAK_COM)}};
  DosboxRun run(options);
  ASSERT_TRUE(run.Started()) << "cannot start dosbox";
  ASSERT_NE(run.WaitForProgram(), 0u) << "no DOSBox window running ADINTRO";
  ASSERT_TRUE(run.WaitForWindowSize(kGraphicsWidth, kGraphicsHeight)) << "never in mode 12h";
  ASSERT_TRUE(WaitFor([&] { return DotsLeftOrigin(ParseXwd(run.Screenshot())); }, 60))
      << "the dots never turned";
  EXPECT_EQ(run.File("EXIT.TXT"), "") << "the program ended before the break";
  EXPECT_EQ(run.WaitForExitCode().value_or(-1), 255);
  EXPECT_EQ(run.File("OUT.TXT"), "");
  EndRun(run);
}

}  // namespace
