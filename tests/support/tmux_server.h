// A tmux server of its own on a private socket, for tests of what a real terminal emulator
// shows: one session "t" of a chosen size that runs a command, read with capture-pane and
// tmux's formats, typed into with send-keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/process.h"

class TmuxServer {
 public:
  explicit TmuxServer(std::string socket) : socket_(std::move(socket)) {}
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;
  ~TmuxServer() { Tmux("kill-server"); }

  // Starts the session: `command` run by the shell in a pane of `columns` x `rows`.
  void Start(int columns, int rows, const std::string& command) const;

  std::string Tmux(const std::string& arguments) const;
  std::string Screen() const { return Tmux("capture-pane -p -t t"); }
  std::vector<std::string> Lines() const;
  // A format of the pane, such as #{alternate_on}, without the line feed.
  std::string Format(const std::string& format) const;
  void Keys(const std::string& keys) const { Tmux("send-keys -t t " + keys); }

  // Waits, up to a generous limit, until `condition` holds; false if it never did.
  bool WaitFor(const std::function<bool()>& condition) const;

 private:
  std::string socket_;
};
