#include "host/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <bitset>
#include <string_view>

#include "host/posix/process_host.h"
#include "host/posix/steady_clock.h"

namespace {

std::string Queries() {
  std::string q;
  // BEL ends the OSC queries: every terminal that answers them knows that form, and some
  // answer a query ended by ESC \ with a reply ended by a lone ESC.
  for (int i = 0; i < 16; ++i) q += "\x1b]4;" + std::to_string(i) + ";?\a";
  q += "\x1b]11;?\a";   // the default background
  q += "\x1b[?2026$p";  // DECRQM: is mode 2026 known?
  q += "\x1b[c";        // primary device attributes
  return q;
}

}  // namespace

TerminalFeatures ProbeTerminal(int fd, int signal_fd, int timeout_ms, const char* colorterm,
                               KeyDecoder& decoder, std::vector<BiosKeystroke>& typed) {
  TerminalFeatures features;
  std::bitset<16> answered;
  const std::string queries = Queries();
  WriteAll(fd, reinterpret_cast<const uint8_t*>(queries.data()), queries.size());

  const int64_t end = SteadyNanoseconds() + int64_t(timeout_ms) * 1'000'000;
  bool done = false;
  while (!done) {
    const int64_t left_ms = (end - SteadyNanoseconds()) / 1'000'000;
    if (left_ms <= 0) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    if (poll(fds, 2, int(left_ms) + 1) < 0) continue;
    if (fds[1].revents) break;  // the host acts on the signal
    if (!(fds[0].revents & POLLIN)) continue;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    std::vector<TerminalInput> inputs;
    decoder.Feed(std::string_view(buffer, size_t(n)), inputs);
    for (const TerminalInput& input : inputs) {
      switch (input.kind) {
        case TerminalInput::Kind::kKey:
          typed.push_back(input.key);
          break;
        case TerminalInput::Kind::kPaletteColour:
          // A colour is sent back as it came when the host leaves; a sane one is short.
          if (input.index < 16 && input.colour.size() <= 64) {
            features.palette[size_t(input.index)] = input.colour;
            answered.set(size_t(input.index));
          }
          break;
        case TerminalInput::Kind::kBackgroundColour:
          if (input.colour.size() <= 64) features.background = input.colour;
          break;
        case TerminalInput::Kind::kSynchronizedOutput:
          features.synchronized_output = input.supported;
          break;
        case TerminalInput::Kind::kDeviceAttributes:
          done = true;
          break;
      }
    }
  }

  const std::string_view colours = colorterm ? colorterm : "";
  if (answered.all()) {
    features.colour_mode = ColourMode::kPalette;
  } else if (colours == "truecolor" || colours == "24bit") {
    features.colour_mode = ColourMode::kTrueColour;
  }
  return features;
}
