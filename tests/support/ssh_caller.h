// A caller of the board's greeting over SSH, for the end-to-end tests and bench/callers: the
// ssh client's command line for a server on 127.0.0.1 with its own keys, the pseudo-terminal
// it runs on, and what that terminal answers to the intro's queries.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child.h"

// `ssh -tt` as `user` to 127.0.0.1:`port` with the private key `key` and the server's key in
// `known_hosts` only: no configuration, agent or prompt of the user running it, and the
// locale sent (LANG, LC_*).
std::vector<std::string> SshCallerCommand(int port, const std::string& user, const std::string& key,
                                          const std::string& known_hosts);

// An 80 x 30 pseudo-terminal in a UTF-8 locale with TERM=xterm-256color and no desktop.
ChildOptions CallerTerminal();

// The answers of a terminal whose palette can be set and read back and that has synchronized
// output, to the intro's queries (they end with the device attributes query, ESC [ c).
std::string PaletteTerminalAnswer();
