#include "bench/callers/server_side.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/process_use.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<pid_t> AllProcesses() {
  std::vector<pid_t> all;
  DIR* proc = opendir("/proc");
  while (const dirent* e = proc ? readdir(proc) : nullptr) {
    if (const pid_t pid = std::atoi(e->d_name); pid > 0) all.push_back(pid);
  }
  if (proc) closedir(proc);
  return all;
}

pid_t Parent(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');  // the name may hold blanks and parentheses
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(name_end + 2));
  char state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

std::string Executable(pid_t pid) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// The client's port in SSH_CLIENT ("ADDRESS PORT SERVER_PORT") of process `pid`; 0 if none.
int SshClientPort(pid_t pid) {
  const std::string environment = ReadAll("/proc/" + std::to_string(pid) + "/environ");
  std::istringstream variables(environment);
  for (std::string variable; std::getline(variables, variable, '\0');) {
    if (variable.rfind("SSH_CLIENT=", 0) != 0) continue;
    std::istringstream fields(variable.substr(11));
    std::string address;
    int port = 0;
    fields >> address >> port;
    return port;
  }
  return 0;
}

// A field of /proc/PID/smaps_rollup or status in kilobytes ("Pss:", "VmHWM:").
int64_t Kilobytes(pid_t pid, const char* file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + field.size());
  }
  return 0;
}

}  // namespace

std::map<int, Connection> ServerConnections(pid_t listener, const std::string& adintro) {
  std::error_code error;
  const std::string intro_path = fs::canonical(adintro, error).string();
  std::map<pid_t, pid_t> parents;
  for (const pid_t pid : AllProcesses()) parents[pid] = Parent(pid);
  // Each process's connection: the listener's child it descends from.
  std::map<pid_t, Connection> by_root;
  for (const auto& [pid, parent] : parents) {
    pid_t root = pid;
    int depth = 0;
    while (parents.count(root) && parents[root] != listener && parents[root] > 1 && depth++ < 16) {
      root = parents[root];
    }
    if (!parents.count(root) || parents[root] != listener) continue;
    Connection& c = by_root[root];
    const std::string exe = Executable(pid);
    if (exe == intro_path) {
      c.intro = pid;
    } else if (exe == "/usr/sbin/sshd") {
      c.sshd.push_back(pid);
    } else {
      c.others.push_back(pid);
    }
  }
  std::map<int, Connection> by_port;
  for (const auto& [root, c] : by_root) {
    if (c.intro == 0) continue;
    if (const int port = SshClientPort(c.intro)) by_port[port] = c;
  }
  return by_port;
}

std::map<pid_t, int> ClientPorts(const std::vector<pid_t>& clients, int server_port) {
  // /proc/net/tcp: "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode",
  // addresses as hexadecimal ADDRESS:PORT.
  std::map<std::string, int> port_of_socket;
  std::istringstream table(ReadAll("/proc/net/tcp"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream f(line);
    std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    f >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
        inode;
    if (std::strtol(remote.substr(remote.find(':') + 1).c_str(), nullptr, 16) == server_port) {
      port_of_socket["socket:[" + inode + "]"] =
          int(std::strtol(local.substr(local.find(':') + 1).c_str(), nullptr, 16));
    }
  }
  std::map<pid_t, int> ports;
  for (const pid_t pid : clients) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const auto found = port_of_socket.find(fs::read_symlink(fd.path(), error).string());
      if (found != port_of_socket.end()) ports[pid] = found->second;
    }
  }
  return ports;
}

ConnectionUse SampleConnection(const Connection& c) {
  ConnectionUse use;
  use.intro_cpu_ns = CpuNanoseconds(c.intro);
  use.intro_pss_kb = Kilobytes(c.intro, "smaps_rollup", "Pss:");
  use.intro_hwm_kb = Kilobytes(c.intro, "status", "VmHWM:");
  for (const pid_t pid : c.sshd) {
    use.sshd_cpu_ns += CpuNanoseconds(pid);
    use.sshd_pss_kb += Kilobytes(pid, "smaps_rollup", "Pss:");
  }
  for (const pid_t pid : c.others) use.others_pss_kb += Kilobytes(pid, "smaps_rollup", "Pss:");
  return use;
}

MachineSample SampleMachine() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  stat >> cpu;  // the line of all cores: user nice system idle iowait irq softirq steal
  MachineSample s;
  int64_t value;
  for (int i = 0; i < 8 && stat >> value; ++i) {
    s.total += value;
    if (i != 3 && i != 4) s.busy += value;
  }
  return s;
}

double MachineBusyCores(const MachineSample& before, const MachineSample& after) {
  const double total = double(after.total - before.total);
  const double cores = double(sysconf(_SC_NPROCESSORS_ONLN));
  return total > 0 ? cores * double(after.busy - before.busy) / total : 0;
}
