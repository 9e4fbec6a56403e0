#include "tests/support/tmux_server.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "tests/support/process.h"

void TmuxServer::Start(int columns, int rows, const std::string& command) const {
  Tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       Quoted(command));
}

std::string TmuxServer::Tmux(const std::string& arguments) const {
  return ShellOutput("env -u TMUX tmux -S " + Quoted(socket_) + " " + arguments + " 2>&1");
}

std::vector<std::string> TmuxServer::Lines() const {
  std::vector<std::string> lines;
  std::stringstream screen(Screen());
  for (std::string line; std::getline(screen, line);) lines.push_back(line);
  return lines;
}

std::string TmuxServer::Format(const std::string& format) const {
  std::string value = Tmux("display-message -p -t t " + Quoted(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxServer::WaitFor(const std::function<bool()>& condition) const {
  for (int i = 0; i < 600; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}
