#include "host/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <bitset>
#include <cstdio>
#include <string_view>

#include "host/posix/process_host.h"
#include "host/posix/steady_clock.h"
#include "host/terminal_image/strip_image.h"

namespace {

// The entry the probe changes and the colour it sets: one that no usual palette has, so that
// an answer with it is the change read back.
constexpr int kProbeEntry = 1;
constexpr uint8_t kProbeColour[3] = {0x12, 0x34, 0x56};

bool IsProbeColour(std::string_view reported) {
  return IsColour(reported, kProbeColour[0], kProbeColour[1], kProbeColour[2]);
}

// The image id of the kitty graphics query, for telling its answer from others'.
constexpr int kKittyQueryImage = 31;

// A colour is sent back as it came when the host leaves; a sane one is short.
constexpr size_t kLongestColour = 64;

// Keys typed during the probe: the PC's type-ahead buffer holds 15, and drops the rest.
constexpr size_t kMostTypedKeys = 16;

std::string Query(int entry) {
  return "\x1b]4;" + std::to_string(entry) + ";?\a";
}

// The value of 1 to 4 hexadecimal digits, scaled to 8 bits; -1 if `digits` is not that.
int Component(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return -1;
  uint32_t value = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return -1;
    value = value * 16 + uint32_t(d);
  }
  const uint32_t largest = (1u << (4 * digits.size())) - 1;
  return int((value * 255 + largest / 2) / largest);
}

CellPixels ReportedCell(const PixelReports& reports, const TerminalDevice::Size& size) {
  if (reports.cell.Known()) return reports.cell;
  if (size.columns <= 0 || size.rows <= 0) return {};
  const bool reported = reports.area_width > 0 && reports.area_height > 0;
  const int width = reported ? reports.area_width : size.width;
  const int height = reported ? reports.area_height : size.height;
  // Rounded down: a border or padding is no part of a cell.
  return {width / size.columns, height / size.rows};
}

// Reads the answers until the last one came, `timeout_ms` passed or a signal waits.
ProbeAnswers ReadAnswers(int fd, int signal_fd, int timeout_ms, KeyDecoder& decoder,
                         std::vector<BiosKeystroke>& typed) {
  ProbeAnswers answers;
  const int64_t end = SteadyNanoseconds() + int64_t(timeout_ms) * 1'000'000;
  std::vector<TerminalInput> inputs;
  while (!answers.ended) {
    const int64_t left_ms = (end - SteadyNanoseconds()) / 1'000'000;
    if (left_ms <= 0) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    if (poll(fds, 2, int(left_ms) + 1) < 0) continue;
    if (fds[1].revents) break;  // the host acts on the signal
    if (!(fds[0].revents & POLLIN)) continue;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    inputs.clear();
    decoder.Feed(std::string_view(buffer, size_t(n)), inputs);
    for (const TerminalInput& input : inputs) {
      const BiosKeystroke* key = std::get_if<BiosKeystroke>(&input);
      if (key && typed.size() < kMostTypedKeys) typed.push_back(*key);
      answers.Take(input);
    }
  }
  return answers;
}

}  // namespace

bool IsColour(std::string_view reported, uint8_t r, uint8_t g, uint8_t b) {
  constexpr std::string_view kPrefix = "rgb:";
  if (reported.substr(0, kPrefix.size()) != kPrefix) return false;
  reported.remove_prefix(kPrefix.size());
  const int expected[3] = {r, g, b};
  for (int k = 0; k < 3; ++k) {
    const size_t slash = k < 2 ? reported.find('/') : reported.size();
    if (slash == std::string_view::npos) return false;
    if (Component(reported.substr(0, slash)) != expected[k]) return false;
    reported.remove_prefix(k < 2 ? slash + 1 : slash);
  }
  return true;
}

std::string ProbeQueries(bool multiplexer) {
  // The cursor is saved first and put back before the last query, with the rest of its line
  // erased: whatever a terminal shows of a query it does not know (rxvt-unicode and zutty print
  // an APC string's text, zutty the final of DECRQM) is gone before the intro starts.
  std::string q = "\0337";  // ESC 7: save the cursor
  // BEL ends the OSC queries: every terminal that answers them knows that form, and some
  // answer a query ended by ESC \ with a reply ended by a lone ESC.
  for (int i = 0; i < 16; ++i) q += Query(i);
  // The change and its read-back. A terminal answers in order; one that reads the palette
  // only when it writes its answers shows the probe colour in the first answer too.
  char colour[16];
  std::snprintf(colour, sizeof colour, "rgb:%02x/%02x/%02x", kProbeColour[0], kProbeColour[1],
                kProbeColour[2]);
  q += "\x1b]4;" + std::to_string(kProbeEntry) + ";" + colour + "\a";
  q += Query(kProbeEntry);
  q += "\x1b]11;?\a";   // the default background
  q += "\x1b[?2026$p";  // DECRQM: is mode 2026 known?
  // A query (a=q) of a 1 x 1 image sent in the command (t=d) as 24-bit RGB: a terminal that
  // knows the protocol answers OK and draws nothing; most others drop the APC string, but a
  // multiplexer shows it (tmux as the pane's title, GNU screen in its status line).
  if (!multiplexer) {
    q += "\x1b_Gi=" + std::to_string(kKittyQueryImage) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  }
  q += CellSizeQuery();
  q += "\0338\x1b[K";  // ESC 8: put it back; erase to the end of the line
  q += "\x1b[c";       // primary device attributes
  return q;
}

std::string EntryRestore(int entry, const std::string& colour) {
  const std::string number = std::to_string(entry);
  return (colour.empty() ? "\x1b]104;" + number : "\x1b]4;" + number + ";" + colour) + "\x1b\\";
}

std::string ProbeEntryReset() {
  return EntryRestore(kProbeEntry, "");
}

std::string CellSizeQuery() {
  return "\x1b[16t\x1b[14t";
}

CellPixels CellSize(const PixelReports& reports, const TerminalDevice::Size& size) {
  const CellPixels cell = ReportedCell(reports, size);
  const bool real =
      cell.Known() && cell.width <= kLargestCell.width && cell.height <= kLargestCell.height;
  return real ? cell : CellPixels{};
}

GraphicsChoice ChooseGraphics(const GraphicsAnswers& answers, const TerminalDevice::Size& size) {
  GraphicsChoice choice;
  choice.cell = CellSize(answers.pixels, size);
  if (!choice.cell.Known()) return choice;
  choice.mode = answers.kitty   ? GraphicsMode::kKitty
                : answers.sixel ? GraphicsMode::kSixel
                                : GraphicsMode::kBraille;
  return choice;
}

bool PixelReports::Take(const TerminalInput& reply) {
  if (const auto* size = std::get_if<CellSizeReply>(&reply)) {
    cell = {size->width, size->height};
  } else if (const auto* area = std::get_if<TextAreaSizeReply>(&reply)) {
    area_width = area->width;
    area_height = area->height;
  } else {
    return false;
  }
  return true;
}

void ProbeAnswers::Take(const TerminalInput& reply) {
  if (const auto* entry = std::get_if<PaletteColourReply>(&reply)) {
    if (entry->index < 0 || entry->index >= 16 || entry->colour.size() > kLongestColour) return;
    if (entry->index == kProbeEntry && answered.test(kProbeEntry)) {
      change_shown = IsProbeColour(entry->colour);
      return;
    }
    palette[size_t(entry->index)] = entry->colour;
    answered.set(size_t(entry->index));
  } else if (const auto* colour = std::get_if<BackgroundColourReply>(&reply)) {
    if (colour->colour.size() <= kLongestColour) background = colour->colour;
  } else if (const auto* mode = std::get_if<SynchronizedOutputReply>(&reply)) {
    synchronized_output = mode->supported;
  } else if (const auto* kitty = std::get_if<KittyGraphicsReply>(&reply)) {
    if (kitty->image == kKittyQueryImage) graphics.kitty = kitty->ok;
  } else if (graphics.pixels.Take(reply)) {
    reports_pixels = true;
  } else if (const auto* attributes = std::get_if<DeviceAttributesReply>(&reply)) {
    graphics.sixel = attributes->sixel;
    ended = true;
  }
}

TerminalFeatures DecideFeatures(const ProbeAnswers& answers, const TerminalPlace& place) {
  TerminalFeatures features;
  features.palette = answers.palette;
  // The probe entry as it was; an answer that already showed the probe colour is no record of
  // that, and neither is none: then the entry's default.
  std::string& probed = features.palette[kProbeEntry];
  if (IsProbeColour(probed)) probed.clear();
  features.background = answers.background;
  features.synchronized_output = answers.synchronized_output;
  features.reports_pixels = answers.reports_pixels;
  if (answers.answered.all() && answers.change_shown) {
    features.colour_mode = ColourMode::kPalette;
  } else if (answers.answered.all() || place.colorterm == "truecolor" ||
             place.colorterm == "24bit") {
    features.colour_mode = ColourMode::kTrueColour;
  }
  GraphicsAnswers graphics = answers.graphics;
  graphics.kitty = graphics.kitty && !place.multiplexer;
  const GraphicsChoice choice = ChooseGraphics(graphics, place.size);
  features.graphics = choice.mode;
  features.cell = choice.cell;
  return features;
}

TerminalFeatures ProbeTerminal(int fd, int signal_fd, int timeout_ms, const TerminalPlace& place,
                               KeyDecoder& decoder, std::vector<BiosKeystroke>& typed) {
  const std::string queries = ProbeQueries(place.multiplexer);
  WriteAll(fd, reinterpret_cast<const uint8_t*>(queries.data()), queries.size());
  const TerminalFeatures features =
      DecideFeatures(ReadAnswers(fd, signal_fd, timeout_ms, decoder, typed), place);
  const std::string restore = EntryRestore(kProbeEntry, features.palette[kProbeEntry]);
  WriteAll(fd, reinterpret_cast<const uint8_t*>(restore.data()), restore.size());
  return features;
}
