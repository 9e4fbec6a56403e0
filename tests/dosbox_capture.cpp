#include "dosbox_capture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "process_support.h"

namespace {

int runs = 0;

}  // namespace

std::string DosboxRun::SkipReason() {
  for (const char* needed : {"dosbox", "Xvfb", "xdotool", "xmodmap", "xwd", "ffmpeg", "ffprobe"}) {
    if (!Have(needed)) return std::string(needed) + " is not installed";
  }
  return "";
}

DosboxRun::DosboxRun(const std::string& program, const std::string& arguments,
                     const std::string& cycles) {
  dir_ = ::testing::TempDir() + "/adintro_dosbox_" + std::to_string(getpid()) + "_" +
         std::to_string(++runs);
  ShellOutput("rm -rf " + Quoted(dir_) + " && mkdir -p " + Quoted(dir_ + "/c") + " " +
              Quoted(dir_ + "/captures") + " && cp " + Quoted(program) + " " +
              Quoted(dir_ + "/c/"));
  const std::string name = std::filesystem::path(program).filename().string();
  std::ofstream conf(dir_ + "/dosbox.conf");
  // The window shows the VGA's 640 x 480 as it is (no scaler, no aspect correction), and
  // nothing of the sound devices is emulated or opened.
  conf << "[sdl]\nfullscreen=false\noutput=surface\nusescancodes=false\n"
       << "[dosbox]\ncaptures=" << dir_ << "/captures\n"
       << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
       << "[cpu]\ncore=normal\ncycles=" << cycles << "\n"
       << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
       << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n"
       << "[autoexec]\nmount c " << dir_ << "/c\nc:\n"
       << name << " " << arguments << "\nexit\n";
  conf.close();
  const char* given = std::getenv("ADINTRO_TEST_DISPLAY");
  if (given && *given) {
    display_ = given;
  } else {
    display_ = own_display_.emplace().Name();
  }
  if (display_.empty()) return;
  // The X server's keyboard map makes Ctrl+Alt+F5 a switch to console 5, which DOSBox never
  // sees; as plain F5 it reaches DOSBox, whose capture key it is.
  X("xmodmap -e 'keycode 71 = F5'");
  dosbox_.Start(
      {"dosbox", "-conf", dir_ + "/dosbox.conf"},
      Detached({{"DISPLAY", display_}, {"HOME", dir_}, {"SDL_AUDIODRIVER", "dummy"}}));
  const std::string id =
      X("xdotool search --sync --limit 1 --pid " + std::to_string(dosbox_.Pid()));
  window_ = id.substr(0, id.find('\n'));
}

DosboxRun::~DosboxRun() {
  if (dosbox_.Pid() > 0 && !dosbox_.Wait(0)) {
    kill(dosbox_.Pid(), SIGKILL);
    dosbox_.Wait();
  }
}

std::string DosboxRun::X(const std::string& command) const {
  return ShellOutput("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
}

void DosboxRun::Press(const std::string& keys) {
  if (!clicked_) {
    X("xdotool mousemove --sync --window " + window_ + " 100 100 click 1");
    Sleep(0.3);
    clicked_ = true;
  }
  X("xdotool keydown " + keys);
  Sleep(0.2);
  X("xdotool keyup " + keys);
}

Shot DosboxRun::Take() const {
  return ParseXwd(X("xwd -silent -id " + window_));
}

std::optional<int> DosboxRun::Wait(double timeout_s) {
  return dosbox_.Wait(timeout_s);
}

std::string DosboxRun::Video() const {
  std::vector<std::string> videos;
  for (const std::string& name : FileNamesIn(dir_ + "/captures")) {
    if (name.ends_with(".avi")) videos.push_back(dir_ + "/captures/" + name);
  }
  return videos.size() == 1 ? videos[0] : "";
}
