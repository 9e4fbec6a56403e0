// The server's side of a caller, from /proc: the processes of its connection (the listening
// sshd's child for it, its privileged monitor, and what that started: the session's sshd, the
// forced command's shells and the intro), found by the caller's TCP port, and the whole
// machine's busy time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Connection {
  pid_t intro = 0;
  std::vector<pid_t> sshd, others;  // others: the shells
};

// The connections of the sshd `listener` that have an intro (`adintro`, the program) by the
// caller's local TCP port, which sshd gives the session in SSH_CLIENT.
std::map<int, Connection> ServerConnections(pid_t listener, const std::string& adintro);

// The local TCP ports of the processes `clients`' connections to `server_port` on this
// machine, by process; a process without one is left out.
std::map<pid_t, int> ClientPorts(const std::vector<pid_t>& clients, int server_port);

struct ConnectionUse {
  int64_t intro_cpu_ns = 0, sshd_cpu_ns = 0;
  int64_t intro_pss_kb = 0, sshd_pss_kb = 0, others_pss_kb = 0, intro_hwm_kb = 0;
};
ConnectionUse SampleConnection(const Connection& connection);

struct MachineSample {
  int64_t busy = 0, total = 0;  // clock ticks of all cores, from /proc/stat
};
MachineSample SampleMachine();
double MachineBusyCores(const MachineSample& before, const MachineSample& after);
