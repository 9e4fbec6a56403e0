#include "tests/support/ssh_caller.h"

std::vector<std::string> SshCallerCommand(int port, const std::string& user, const std::string& key,
                                          const std::string& known_hosts) {
  return {"ssh",
          "-F",
          "/dev/null",
          "-tt",
          "-p",
          std::to_string(port),
          "-i",
          key,
          "-o",
          "IdentitiesOnly=yes",
          "-o",
          "IdentityAgent=none",
          "-o",
          "BatchMode=yes",
          "-o",
          "StrictHostKeyChecking=yes",
          "-o",
          "UserKnownHostsFile=" + known_hosts,
          "-o",
          "SendEnv=LANG LC_*",
          "-o",
          "LogLevel=ERROR",
          user + "@127.0.0.1"};
}

ChildOptions CallerTerminal() {
  ChildOptions terminal;
  terminal.terminal = true;
  terminal.columns = 80;
  terminal.rows = 30;
  terminal.environment = {{"LANG", "C.UTF-8"},
                          {"LC_ALL", std::nullopt},
                          {"TERM", "xterm-256color"},
                          {"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt}};
  return terminal;
}

std::string PaletteTerminalAnswer() {
  std::string answer;
  for (int i = 0; i < 16; ++i) {
    answer += "\x1b]4;" + std::to_string(i) + ";rgb:0000/0000/0000\x1b\\";
  }
  return answer + "\x1b[?2026;2$y\x1b[?62;22c";
}
