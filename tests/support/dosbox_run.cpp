#include "tests/support/dosbox_run.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/support/emulator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kKeyHeld = std::chrono::milliseconds(200);
constexpr auto kPoll = std::chrono::milliseconds(100);

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// RUN.BAT: the program, then its exit code. IF ERRORLEVEL n holds for codes of n and more, so
// the last of the 256 tests that holds leaves the exact code in E.
std::string Batch(const DosboxOptions& options) {
  std::string batch = "@ECHO OFF\r\n";
  if (!options.before.empty()) batch += options.before + "\r\n";
  batch += "ADINTRO.COM";
  if (!options.command_tail.empty()) batch += " " + options.command_tail;
  batch += "\r\nSET E=\r\n";
  for (int code = 0; code <= 255; ++code) {
    batch += "IF ERRORLEVEL " + std::to_string(code) + " SET E=" + std::to_string(code) + "\r\n";
  }
  batch += "ECHO %E%>EXIT.TXT\r\n";
  if (options.hold_at_end) batch += "PAUSE >NUL\r\n";
  return batch;
}

std::string Config(const DosboxOptions& options) {
  return "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
         "[render]\nframeskip=0\naspect=false\nscaler=none\n"
         "[cpu]\ncore=dynamic\ncycles=" +
         options.cycles +
         "\n"
         "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[joystick]\njoysticktype=none\n" +
         options.extra_config + "\n[autoexec]\nmount c \"" + options.folder +
         "\"\nc:\ncall RUN.BAT\nexit\n";
}

}  // namespace

bool DosboxRun::Available(std::string& error) {
  for (const char* program : {"dosbox", "xdotool", "xwd"}) {
    if (!OnPath(program)) {
      error = std::string(program) + " is not installed";
      return false;
    }
  }
  return true;
}

DosboxRun::DosboxRun(DosboxOptions options) : options_(std::move(options)) {
  std::error_code error;
  fs::remove_all(options_.folder, error);
  if (!fs::create_directories(options_.folder, error)) return;
  if (!fs::copy_file(options_.program, options_.folder + "/ADINTRO.COM", error)) return;
  std::ofstream(options_.folder + "/RUN.BAT", std::ios::binary) << Batch(options_);
  std::ofstream(options_.folder + "/dosbox.conf") << Config(options_);
  for (const auto& [name, bytes] : options_.files) {
    std::ofstream(options_.folder + "/" + name, std::ios::binary) << bytes;
  }
  // HOME: DOSBox writes a configuration of its own there on its first start.
  started_ = dosbox_.Start({"dosbox", "-conf", options_.folder + "/dosbox.conf"},
                           Detached({{"DISPLAY", options_.display},
                                     {"HOME", options_.folder},
                                     {"SDL_AUDIODRIVER", "dummy"}}));
}

DosboxRun::~DosboxRun() = default;

std::string DosboxRun::X(const std::vector<std::string>& argv) const {
  ChildOptions options = Detached({{"DISPLAY", options_.display}});
  options.output = Handle::kPipe;
  Child x;
  if (!x.Start(argv, options)) return "";
  x.Wait(30);
  return x.Output();
}

unsigned long DosboxRun::WaitForProgram(double timeout_s) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (started_ && Clock::now() < deadline) {
    const std::string found = X({"xdotool", "search", "--pid", std::to_string(dosbox_.Pid()),
                                 "--name", "Program: +ADINTRO"});
    if (!found.empty()) return window_ = std::stoul(found);
    std::this_thread::sleep_for(kPoll);
  }
  return 0;
}

bool DosboxRun::WaitForWindowSize(int width, int height, double timeout_s) {
  const std::string wanted =
      "WIDTH=" + std::to_string(width) + "\nHEIGHT=" + std::to_string(height) + "\n";
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (window_ && Clock::now() < deadline) {
    const std::string geometry =
        X({"xdotool", "getwindowgeometry", "--shell", std::to_string(window_)});
    if (geometry.find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

void DosboxRun::Key(const std::string& key) {
  if (!clicked_) {
    // With no window manager the click gives no focus: keys go where the focus was left
    // (the pointer's window, or none at all), so it is set here outright.
    X({"xdotool", "mousemove", "--window", std::to_string(window_), "100", "100", "click", "1",
       "windowfocus", std::to_string(window_)});
    std::this_thread::sleep_for(kKeyHeld);
    clicked_ = true;
  }
  X({"xdotool", "keydown", key});
  std::this_thread::sleep_for(kKeyHeld);
  X({"xdotool", "keyup", key});
  std::this_thread::sleep_for(kKeyHeld);
}

std::string DosboxRun::Screenshot() const {
  return window_ ? X({"xwd", "-silent", "-id", std::to_string(window_)}) : "";
}

std::optional<int> DosboxRun::WaitForExitCode(double timeout_s) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (started_ && Clock::now() < deadline) {
    // The batch's ECHO writes the number and CR LF; a file without its line end is not done.
    const std::string text = File("EXIT.TXT");
    if (text.size() > 2 && text.ends_with("\r\n")) return std::stoi(text);
    std::this_thread::sleep_for(kPoll);
  }
  return std::nullopt;
}

bool DosboxRun::Finish(double timeout_s) {
  if (!started_) return false;
  if (options_.hold_at_end) Key("space");
  return dosbox_.Wait(timeout_s).has_value();
}

std::string DosboxRun::File(const std::string& name) const {
  std::ifstream in(options_.folder + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool DotsLeftOrigin(const Shot& shot) {
  constexpr int kWidth = 640, kHeight = 480, kStripTop = 336, kOriginX = 320, kOriginY = 407;
  if (shot.width != kWidth || shot.height != kHeight) return false;
  for (int y = kStripTop; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if ((shot.At(x, y) & 0xFFFFFF) && !(x == kOriginX && y == kOriginY)) return true;
    }
  }
  return false;
}
