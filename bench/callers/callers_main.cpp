// adintro-callers: N callers at once of an sshd that greets them with the intro
// (bench/callers.sh starts the server and this). Each caller is an `ssh -tt` on a
// pseudo-terminal of its own that this program plays the terminal of: it answers the intro's
// queries as a terminal with a palette and synchronized output does, counts the frames
// (synchronized-output pairs) and presses Esc 30 s after its first frame. Each caller is
// measured over its own window in the animation, from 13 s after its first frame (the fades
// take 12.6 s) to its Esc: the frames it received, the CPU and memory of its intro and its
// sshd processes (from /proc, its connection found by its TCP port) and of its ssh client
// apart. It reports; it never fails.
//
//   adintro-callers N PORT USER KEY KNOWN_HOSTS SSHD_PID ADINTRO
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/callers/server_side.h"
#include "tests/support/child.h"
#include "tests/support/process_use.h"
#include "tests/support/ssh_caller.h"

namespace {

constexpr std::string_view kLastQuery = "\x1b[c";  // device attributes
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kClosing = "Coded by : Riri, Rezovudav";
constexpr double kIntroSeconds = 30;   // each caller's, before its Esc
constexpr double kFadesSeconds = 13;   // 756 retraces, and a little more
constexpr double kStartTimeout = 120;  // for a caller's first frame
constexpr double kEndTimeout = 30;     // for the sessions to end after the last Esc
constexpr double kMapInterval = 0.5;   // between looks in /proc for callers' connections

struct Use {
  double time = 0;
  ConnectionUse server;
  int64_t client_cpu_ns = 0, frames = 0;
};

struct Caller {
  Child ssh;
  int fd = -1;
  std::string carry;  // the end of the last read, for a sequence split between reads
  bool answered = false, frame_open = false, closed = false, closing_seen = false;
  double first_frame = 0;
  int64_t frames = 0;
  std::optional<Connection> connection;
  std::optional<Use> from, to;  // the window's ends
  bool esc = false;
  std::optional<int> exit_code;
};

// Takes what the terminal got: the queries are answered, frames counted.
void Take(Caller& c, std::string_view bytes) {
  std::string text = c.carry;
  text.append(bytes);
  if (!c.answered && text.find(kLastQuery) != std::string::npos) {
    c.answered = true;
    c.ssh.Write(PaletteTerminalAnswer());
  }
  for (size_t at = text.find("\x1b[?2026"); at != std::string::npos;
       at = text.find("\x1b[?2026", at + 1)) {
    if (at + kFrameBegin.size() > text.size()) break;         // completed by the next read
    if (at + kFrameBegin.size() <= c.carry.size()) continue;  // counted last time
    const char kind = text[at + kFrameBegin.size() - 1];
    if (kind == 'h') c.frame_open = true;
    if (kind == 'l' && c.frame_open) {
      c.frame_open = false;
      ++c.frames;
      if (c.first_frame == 0) c.first_frame = SteadySeconds();
    }
  }
  if (text.find(kClosing) != std::string::npos) c.closing_seen = true;
  const size_t keep = std::max(kFrameBegin.size(), kClosing.size()) - 1;
  c.carry = text.size() > keep ? text.substr(text.size() - keep) : text;
}

// Reads every caller's terminal for up to `ms`.
void Pump(std::vector<std::unique_ptr<Caller>>& callers, int ms) {
  std::vector<pollfd> fds;
  std::vector<Caller*> who;
  for (auto& c : callers) {
    if (c->closed) continue;
    fds.push_back({c->fd, POLLIN, 0});
    who.push_back(c.get());
  }
  if (fds.empty()) return;
  if (poll(fds.data(), fds.size(), ms) <= 0) return;
  char buffer[65536];
  for (size_t i = 0; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      Take(*who[i], std::string_view(buffer, size_t(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      who[i]->closed = true;  // the ssh client has ended
    }
  }
}

// Finds the connections of the callers that have none yet.
void MapCallers(std::vector<std::unique_ptr<Caller>>& callers, int server_port, pid_t sshd,
                const std::string& adintro) {
  std::vector<pid_t> clients;
  for (const auto& c : callers) {
    if (!c->connection && c->first_frame > 0) clients.push_back(c->ssh.Pid());
  }
  const std::map<pid_t, int> ports = ClientPorts(clients, server_port);
  const std::map<int, Connection> connections = ServerConnections(sshd, adintro);
  for (auto& c : callers) {
    const auto port = ports.find(c->ssh.Pid());
    if (c->connection || port == ports.end()) continue;
    const auto connection = connections.find(port->second);
    if (connection != connections.end()) c->connection = connection->second;
  }
}

Use Sample(const Caller& c) {
  return {SteadySeconds(), SampleConnection(*c.connection), CpuNanoseconds(c.ssh.Pid()), c.frames};
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / double(values.size());
}

double Worst(std::vector<double> values, bool low) {
  if (values.empty()) return 0;
  return low ? *std::min_element(values.begin(), values.end())
             : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: adintro-callers N PORT USER KEY KNOWN_HOSTS SSHD_PID ADINTRO\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const std::string user = argv[3], key = argv[4], known_hosts = argv[5];
  const int server_port = std::atoi(argv[2]);
  const pid_t sshd = std::atoi(argv[6]);
  const std::string adintro = argv[7];
  const rlimit files{65536, 65536};
  setrlimit(RLIMIT_NOFILE, &files);

  const ChildOptions terminal = CallerTerminal();
  const std::vector<std::string> ssh = SshCallerCommand(server_port, user, key, known_hosts);
  const double start = SteadySeconds();
  std::vector<std::unique_ptr<Caller>> callers;
  for (int i = 0; i < n; ++i) {
    auto c = std::make_unique<Caller>();
    if (!c->ssh.Start(ssh, terminal)) {
      std::printf("caller %d: no pseudo-terminal or process\n", i + 1);
      continue;
    }
    c->fd = c->ssh.Terminal();
    fcntl(c->fd, F_SETFL, O_NONBLOCK);
    callers.push_back(std::move(c));
  }
  const double started = SteadySeconds();

  double mapped = 0;
  std::optional<MachineSample> machine_from;
  MachineSample machine_to;
  double machine_from_time = 0, machine_to_time = 0;
  for (;;) {
    Pump(callers, 10);
    const double now = SteadySeconds();
    bool all_done = true;
    for (auto& c : callers) {
      if (c->closed) continue;
      all_done = false;
      if (c->first_frame == 0) {
        if (now > start + kStartTimeout && !c->esc) c->ssh.Write("\x1b"), c->esc = true;
        continue;
      }
      if (!c->from && now >= c->first_frame + kFadesSeconds) {
        if (!c->connection && now > mapped + kMapInterval) {
          MapCallers(callers, server_port, sshd, adintro);
          mapped = now;
        }
        if (c->connection) {
          c->from = Sample(*c);
          if (!machine_from) machine_from = SampleMachine(), machine_from_time = now;
        }
      }
      if (!c->esc && now >= c->first_frame + kIntroSeconds) {
        if (c->from) {
          c->to = Sample(*c);
          machine_to = SampleMachine();
          machine_to_time = now;
        }
        c->ssh.Write("\x1b");
        c->esc = true;
      }
    }
    if (all_done || now > start + kStartTimeout + kIntroSeconds + kEndTimeout) break;
  }

  // The figures of the callers measured.
  double first_first = 1e300, last_first = 0;
  int framed = 0, closing = 0;
  std::vector<double> rates, cpu, intro_cpu, sshd_cpu, client_cpu, intro_pss, sshd_pss, others_pss,
      intro_hwm;
  std::map<std::string, int> codes;
  for (auto& c : callers) {
    c->exit_code = c->ssh.Wait(c->closed ? 5 : 0.1);
    ++codes[c->exit_code ? std::to_string(*c->exit_code) : "none (still running)"];
    closing += c->closing_seen;
    if (c->first_frame == 0) continue;
    ++framed;
    first_first = std::min(first_first, c->first_frame);
    last_first = std::max(last_first, c->first_frame);
    if (!c->from || !c->to) continue;
    const Use& a = *c->from;
    const Use& b = *c->to;
    const double seconds = b.time - a.time;
    auto percent = [&](int64_t ns) { return 100 * double(ns) / 1e9 / seconds; };
    rates.push_back(double(b.frames - a.frames) / seconds);
    intro_cpu.push_back(percent(b.server.intro_cpu_ns - a.server.intro_cpu_ns));
    sshd_cpu.push_back(percent(b.server.sshd_cpu_ns - a.server.sshd_cpu_ns));
    cpu.push_back(intro_cpu.back() + sshd_cpu.back());
    client_cpu.push_back(percent(b.client_cpu_ns - a.client_cpu_ns));
    intro_pss.push_back(double(b.server.intro_pss_kb) / 1024);
    sshd_pss.push_back(double(b.server.sshd_pss_kb) / 1024);
    others_pss.push_back(double(b.server.others_pss_kb) / 1024);
    intro_hwm.push_back(double(b.server.intro_hwm_kb) / 1024);
  }
  std::printf(
      "callers: %d started in %.2f s; %d had a first frame, the first %.2f s and the "
      "last %.2f s after the start; %zu measured\n",
      n, started - start, framed, first_first - start, last_first - start, rates.size());
  if (machine_from) {
    std::printf(
        "the whole machine: %.1f of %ld cores busy over the %.1f s from the first "
        "window's start to the last one's end\n",
        MachineBusyCores(*machine_from, machine_to), sysconf(_SC_NPROCESSORS_ONLN),
        machine_to_time - machine_from_time);
  }
  std::printf(
      "CPU per caller, %% of one core: intro + its sshd %.2f (intro %.2f, sshd %.2f); "
      "the most costly caller %.2f\n",
      Mean(cpu), Mean(intro_cpu), Mean(sshd_cpu), Worst(cpu, false));
  std::printf(
      "memory per caller, MB (PSS): intro %.2f, sshd %.2f, shells %.2f; the intro's "
      "VmHWM %.2f\n",
      Mean(intro_pss), Mean(sshd_pss), Mean(others_pss), Mean(intro_hwm));
  std::printf(
      "frames per second per caller: mean %.2f, worst caller %.2f, best %.2f; callers "
      "under 59: %ld\n",
      Mean(rates), Worst(rates, true), Worst(rates, false),
      std::count_if(rates.begin(), rates.end(), [](double r) { return r < 59; }));
  std::printf(
      "ssh clients (the callers' side, not the greeting's cost): %.2f %% of one core "
      "each, the most %.2f\n",
      Mean(client_cpu), Worst(client_cpu, false));
  std::printf("exit codes:");
  for (const auto& [code, count] : codes) std::printf(" %s x %d;", code.c_str(), count);
  std::printf(" the closing text seen by %d of %zu\n", closing, callers.size());
  return 0;
}
