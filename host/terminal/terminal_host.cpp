// The terminal host: the PC's screen on /dev/tty, its keyboard from there, the timeline on
// the steady clock. In mode 12h the host holds the terminal's graphics view (alternate
// screen, hidden cursor, raw mode, the palette when it uses it); in text mode it has given
// all of that back and prints the text screen on the main screen. Input, signals and the
// rest of a frame the terminal could not take yet are all handled while the PC waits. A
// terminal of 24 to 29 rows gets the strip below the picture smaller (small_strip.h). While
// the terminal is too small even for that, the PC waits with its clock standing still, no
// longer than an end after a time allows. While another process group has the terminal (the
// host was stopped and continued from outside, and the shell took the terminal meanwhile), the
// PC waits with its clock standing still too; from behind, the host neither draws nor reads.
#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/common/ending_host.h"
#include "host/common/key_feed.h"
#include "host/common/program.h"
#include "host/posix/process_host.h"
#include "host/posix/text_mode_console.h"
#include "host/terminal/frame_log.h"
#include "host/terminal/frame_output.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminal_probe.h"
#include "host/terminal/terminal_renderer.h"
#include "host/terminal/terminal_settings.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminal_view.h"
#include "host/terminal_image/strip_painter.h"
#include "pc/machine.h"
#include "pc/timeline.h"

namespace {

constexpr int kProbeTimeoutMs = 500;
// How long the rest of an escape sequence may take to come; a lone ESC is the Esc key then.
constexpr int64_t kEscapeTimeoutNs = 50'000'000;
constexpr char kFrameEnd[] = "\x1b[?2026l";  // the end of synchronized output
constexpr int64_t kForever = INT64_MAX;      // a poll without a time-out
// How often a host behind another process group looks whether the terminal is its again: a
// shell's fg continues it with SIGCONT, but a terminal may be given back without one.
constexpr int64_t kAwayCheckNs = 200'000'000;

// The request for a larger terminal, as long as fits in `columns`, saying that Esc skips the
// intro wherever that fits: no number is ever cut.
std::string SizeRequest(int columns, int rows) {
  const std::string now = "(now " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
  const std::string forms[] = {
      "adintro needs 80 x 24 characters: please enlarge the terminal " + now +
          ", or press Esc to skip the intro",
      "adintro needs 80 x 24: please enlarge the terminal " + now + " or press Esc to skip",
      "Please enlarge to 80 x 24 " + now + " or press Esc to skip",
      "Please enlarge to 80 x 24 " + now + ", Esc skips",
      "Enlarge to 80 x 24, Esc skips",
      "80 x 24, Esc skips",
      "80x24, Esc skips",
      "80x24 Esc=skip",
      "80x24",
  };
  for (const std::string& form : forms) {
    if (form.size() <= size_t(columns)) return form;
  }
  return "";
}

class TerminalHost : public ProcessHost, public ClockHolds {
 public:
  TerminalHost(TerminalDevice& tty, const TerminalFeatures& features, bool ascii,
               KeyDecoder decoder, std::vector<BiosKeystroke> typed)
      : tty_(tty),
        features_(features),
        renderer_(features.colour_mode, features.synchronized_output),
        output_(tty.fd()),
        console_(tty.fd(), ascii),
        decoder_(std::move(decoder)),
        typed_(std::move(typed)),
        stdout_is_tty_(TerminalDevice::IsControllingTerminal(1)) {
    renderer_.SetAscii(ascii);
    renderer_.SetDefaultBackground(features.colour_mode == ColourMode::kPalette &&
                                   !features.background.empty());
  }

  void OnRetrace(uint32_t number) override;
  void OnVideoModeSet() override;
  int WriteStandardOutput(const uint8_t* data, size_t size) override;
  bool StandardOutputIsConsole() override {
    return ProcessHost::StandardOutputIsConsole() && stdout_is_tty_;
  }

  // The program has ended: the text screen's last output, and the terminal given back.
  void Finish();

  uint64_t HeldClocks() override;
  void LimitHolds(uint64_t end) override { hold_limit_ = int64_t(end); }

 protected:
  void Sleep(uint64_t deadline) override;
  bool OnWakeUp(uint64_t deadline) override;

 private:
  // The steps of a wait, in their order.
  void HandInTypedKeys();
  void FollowForeground();
  void FollowPause();
  int64_t PollNanoseconds(uint64_t deadline);
  int64_t NanosecondsToHoldLimit();
  bool TakeSignals();
  void SendFrameRest();
  void ExpireEscape();
  bool StopWaiting();
  bool WaitOver(uint64_t deadline);

  void TakeView();
  void ReleaseView();
  void PlaceGrid();
  void OnPixelReport(const TerminalInput& input);
  void FollowCellSize();
  void NoteWritten();
  std::string RestoreSequence() const;
  std::string ColoursRestore() const;
  // Acts on a signal; returns true for a stop request.
  bool OnSignal(int signal_number);
  void ReadKeys(bool& delivered);
  void Deliver(const std::vector<TerminalInput>& inputs, bool& delivered);
  bool Paused() const { return holding_ && ((too_small_ && !holds_over_) || away_); }

  TerminalDevice& tty_;
  TerminalFeatures features_;
  TerminalRenderer renderer_;
  FrameOutput output_;
  TextModeConsole console_;
  KeyDecoder decoder_;
  KeyFeed keys_;
  std::vector<BiosKeystroke> typed_;  // during the probe, before the PC was on
  bool stdout_is_tty_;

  bool graphics_ = false;   // the PC is in mode 12h
  bool holding_ = false;    // the host holds the terminal's graphics view
  bool too_small_ = false;  // the grid does not fit: a request to enlarge is shown
  bool away_ = false;       // held, but another process group has the terminal
  bool redraw_ = true;      // draw the next frame even if the PC's display did not change
  uint64_t drawn_pixels_ = 0, drawn_palette_ = 0;
  int64_t escape_deadline_ = 0;
  int64_t pause_start_ = -1;  // when the pause began, on the steady clock; -1: none
  int64_t held_ns_ = 0;       // the pauses that are over, left out of the PC's clock
  int64_t hold_limit_ = -1;   // no pause lasts beyond it (ClockHolds); -1: none
  bool holds_over_ = false;   // it has passed: a too small terminal shows nothing, the PC runs
  bool leave_ = false;        // Esc or Ctrl-C while paused
  std::string frame_;         // kept to spare an allocation per frame
  std::string cut_off_;       // what ends a frame cut off when the terminal was lost
  PixelReports reports_;      // the terminal's answers to the size queries after a resize
  FrameLog log_;
  uint32_t frame_retrace_ = 0;  // the retrace of the frame whose rest waits; 0: none

  pollfd polled_[2] = {};        // the last poll: the signal pipe and the terminal
  bool escape_pending_ = false;  // the poll began with an escape sequence unfinished
  bool delivered_ = false;       // a key reached the PC in this wait
};

// One poll of the signal pipe and the terminal: for keys while the host holds it, for room
// while the rest of a frame waits. Keys typed during the probe go in without one.
void TerminalHost::Sleep(uint64_t deadline) {
  if (!typed_.empty()) return;
  FollowPause();
  escape_pending_ = holding_ && !away_ && decoder_.Pending();
  const int64_t wait = PollNanoseconds(deadline);
  const short tty_events =
      away_ ? 0 : short((holding_ ? POLLIN : 0) | (output_.HasRest() ? POLLOUT : 0));
  polled_[0] = {terminal_signals::Fd(), POLLIN, 0};
  polled_[1] = {tty_events ? tty_.fd() : -1, tty_events, 0};
  const timespec timeout{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
  ppoll(polled_, 2, wait == kForever ? nullptr : &timeout, nullptr);
}

// What the poll found, in this order: signals, whose the terminal is now, room for the rest of
// a frame, keys, a hang-up, the end of the Esc time-out, Esc or Ctrl-C while paused. A stop
// ends the wait at once.
bool TerminalHost::OnWakeUp(uint64_t deadline) {
  if (!typed_.empty()) {
    HandInTypedKeys();
    return true;
  }
  if (TakeSignals()) return StopWaiting();
  holds_over_ = holds_over_ || (hold_limit_ >= 0 && NanosecondsToHoldLimit() <= 0);
  FollowForeground();
  if (polled_[1].revents & POLLOUT) SendFrameRest();
  if (polled_[1].revents & POLLIN) ReadKeys(delivered_);
  if (polled_[1].revents & (POLLHUP | POLLERR)) return StopWaiting();  // the terminal is gone
  if (escape_pending_ && ClockNanoseconds() >= escape_deadline_) ExpireEscape();
  if (leave_) return StopWaiting();
  if (!WaitOver(deadline)) return false;
  delivered_ = false;
  return true;
}

// Keys typed during the probe, before the PC was on, go in at its first wait (a Ctrl-C among
// them counts as a first one).
void TerminalHost::HandInTypedKeys() {
  for (const BiosKeystroke& key : typed_) keys_.Press(key, ClockNanoseconds());
  typed_.clear();
}

// Held from behind another process group, the host leaves the terminal alone: what is queued
// of a frame is dropped (what a cut-off sequence needs is sent when the terminal is back),
// nothing more is drawn or read, which would also stop the process (SIGTTOU, SIGTTIN, left to
// their default: a stop, as job control wants), and the modes are the new owner's, not to be
// restored. Back in front, it takes the terminal up again, whoever changed it meanwhile.
void TerminalHost::FollowForeground() {
  if (!holding_) return;
  const bool in_front = tty_.InForeground();
  if (!away_ && !in_front) {
    away_ = true;
    tty_.ForgetModes();
    cut_off_ = output_.Abandon(features_.synchronized_output ? kFrameEnd : "");
    terminal_signals::SetFrameOpen(false);
  } else if (away_ && in_front) {
    away_ = false;
    output_.WriteAlways(cut_off_);
    cut_off_.clear();
    TakeView();
  }
}

// The PC's clock stands still while paused: the pause is cut out of the host's time once it
// is over.
void TerminalHost::FollowPause() {
  const bool paused = Paused();
  if (paused && pause_start_ < 0) pause_start_ = ClockNanoseconds();
  if (!paused && pause_start_ >= 0) {
    ExcludeFromClock(ClockNanoseconds() - pause_start_);
    held_ns_ += ClockNanoseconds() - pause_start_;
    pause_start_ = -1;
  }
}

uint64_t TerminalHost::HeldClocks() {
  const int64_t under_way = pause_start_ >= 0 ? ClockNanoseconds() - pause_start_ : 0;
  return pc::NanosecondsToClocks(uint64_t(held_ns_ + under_way));
}

// The PC's clock has left out the pauses that are over, so the limit, which counts them, is
// that much sooner on it.
int64_t TerminalHost::NanosecondsToHoldLimit() {
  return NanosecondsUntil(uint64_t(hold_limit_)) - held_ns_;
}

// Until the deadline, or while paused until the hold's limit (for ever without one); no longer
// than the rest of the Esc time-out.
int64_t TerminalHost::PollNanoseconds(uint64_t deadline) {
  int64_t wait = away_              ? kAwayCheckNs
                 : !Paused()        ? NanosecondsUntil(deadline)
                 : hold_limit_ >= 0 ? NanosecondsToHoldLimit()
                                    : kForever;
  if (escape_pending_) wait = std::min(wait, escape_deadline_ - ClockNanoseconds());
  return std::max<int64_t>(wait, 0);
}

// Acts on the signals that came; true for a stop request.
bool TerminalHost::TakeSignals() {
  if (!(polled_[0].revents & POLLIN)) return false;
  while (const int signal_number = terminal_signals::Take()) {
    if (OnSignal(signal_number)) return true;
  }
  return false;
}

void TerminalHost::SendFrameRest() {
  output_.Ready();
  terminal_signals::SetFrameOpen(features_.synchronized_output && output_.FrameOpen());
  NoteWritten();
}

// A frame is on the terminal once its last byte was written.
void TerminalHost::NoteWritten() {
  if (frame_retrace_ == 0 || output_.HasRest()) return;
  log_.NoteFrame(frame_retrace_);
  frame_retrace_ = 0;
}

// The rest of an escape sequence did not come in time: what came of it is keys (a lone ESC is
// the Esc key).
void TerminalHost::ExpireEscape() {
  std::vector<TerminalInput> inputs;
  decoder_.Expire(inputs);
  Deliver(inputs, delivered_);
}

bool TerminalHost::StopWaiting() {
  pc::RequestStop();
  delivered_ = false;
  return true;
}

// Once a key reached the PC or the deadline passed; never while paused, nor before the clock
// has left a pause that just ended out.
bool TerminalHost::WaitOver(uint64_t deadline) {
  if (Paused() || pause_start_ >= 0) return false;
  return delivered_ || NanosecondsUntil(deadline) <= 0;
}

void TerminalHost::ReadKeys(bool& delivered) {
  char buffer[1024];
  const ssize_t n = read(tty_.fd(), buffer, sizeof buffer);
  if (n <= 0) return;
  std::vector<TerminalInput> inputs;
  decoder_.Feed(std::string_view(buffer, size_t(n)), inputs);
  escape_deadline_ = ClockNanoseconds() + kEscapeTimeoutNs;
  Deliver(inputs, delivered);
}

// Keys go to the PC (a second Ctrl-C soon after the first as a stop request); the terminal's
// late answers to the probe go nowhere. While paused, Esc and Ctrl-C leave and other keys are
// dropped: nothing of the intro is shown for them.
void TerminalHost::Deliver(const std::vector<TerminalInput>& inputs, bool& delivered) {
  for (const TerminalInput& input : inputs) {
    OnPixelReport(input);
    const BiosKeystroke* key = std::get_if<BiosKeystroke>(&input);
    if (!key) continue;
    if (Paused()) {
      leave_ = leave_ || key->character == 0x1B || key->character == 0x03;
      continue;
    }
    keys_.Press(*key, ClockNanoseconds());
    delivered = true;
  }
}

// The answers to the size queries sent after a resize: the strip's image is placed anew when
// they change the cell's size.
void TerminalHost::OnPixelReport(const TerminalInput& input) {
  if (!reports_.Take(input)) return;
  const CellPixels cell = CellSize(reports_, tty_.WindowSize());
  if (!cell.Known() || cell == features_.cell) return;
  features_.cell = cell;
  if (holding_) PlaceGrid();
}

// A new size may come with a new font size. A terminal that answered the size queries at the
// start is asked again (its answers place the image anew); of the others, the terminal
// device's pixels tell.
void TerminalHost::FollowCellSize() {
  if (features_.graphics == GraphicsMode::kBraille) return;
  if (features_.reports_pixels) {
    reports_ = {};
    output_.WriteAlways(CellSizeQuery());
  } else if (const CellPixels cell = CellSize({}, tty_.WindowSize()); cell.Known()) {
    features_.cell = cell;
  }
}

bool TerminalHost::OnSignal(int signal_number) {
  switch (signal_number) {
    case SIGWINCH:
      if (!holding_ || away_) return false;  // the grid is placed anew when back in front
      FollowCellSize();
      PlaceGrid();
      return false;
    case SIGTSTP:
      // Give the terminal back, stop, take it again when continued (an orphaned process
      // group is not stopped at all).
      ReleaseView();
      terminal_signals::StopProcess();
      if (graphics_) TakeView();
      return false;
    case SIGCONT:
      // Whoever had the terminal meanwhile may have changed its modes and screen. Continued
      // behind the shell (stopped and continued from outside), it waits until it is in front.
      if (graphics_ && !away_ && tty_.InForeground()) {
        TakeView();
      } else {
        FollowForeground();
      }
      return false;
    default:
      return true;
  }
}

void TerminalHost::OnRetrace(uint32_t number) {
  if (!graphics_) {
    console_.Flush();
    return;
  }
  if (!holding_ || too_small_ || away_) return;
  const pc::DisplayView view = pc::Display();
  if (!redraw_ && view.pixel_generation == drawn_pixels_ &&
      view.palette_generation == drawn_palette_) {
    return;
  }
  if (!output_.Ready()) return;  // skipped: the next retrace draws what is new by then
  frame_.clear();
  renderer_.Render(view, frame_);
  output_.WriteFrame(frame_);
  terminal_signals::SetFrameOpen(features_.synchronized_output && output_.FrameOpen());
  frame_retrace_ = number;
  NoteWritten();
  drawn_pixels_ = view.pixel_generation;
  drawn_palette_ = view.palette_generation;
  redraw_ = false;
}

void TerminalHost::OnVideoModeSet() {
  graphics_ = pc::Display().mode == pc::VideoMode::kGraphics12h;
  if (graphics_) {
    TakeView();
  } else {
    ReleaseView();
    console_.Begin();
  }
}

int TerminalHost::WriteStandardOutput(const uint8_t* data, size_t size) {
  console_.Flush();  // what the screen shows so far comes first
  return ProcessHost::WriteStandardOutput(data, size);
}

void TerminalHost::Finish() {
  console_.Flush();
  ReleaseView();
}

// Alternate screen, hidden cursor, raw mode. A process in the background must not touch the
// terminal; it takes the view when SIGCONT brings it to the foreground.
void TerminalHost::TakeView() {
  if (!tty_.InForeground()) return;
  tty_.EnterRawMode();
  tty_.SetNonBlocking(true);
  terminal_signals::Arm(tty_.fd(), tty_.SavedModes(), RestoreSequence(),
                        features_.synchronized_output ? kFrameEnd : "");
  output_.WriteAlways(std::string(kEnterGraphicsView));
  holding_ = true;
  PlaceGrid();
}

// What is still queued of frames is dropped (a terminal that stopped reading could hold it
// up for ever), but the restore always goes out, in a write that waits for the terminal as
// long as it is there.
void TerminalHost::ReleaseView() {
  if (!holding_) return;
  holding_ = false;
  const std::string restore =
      output_.Abandon(features_.synchronized_output ? kFrameEnd : "") + RestoreSequence();
  terminal_signals::SetFrameOpen(false);
  tty_.SetNonBlocking(false);
  const BackgroundOutputAllowed allowed;
  WriteAll(tty_.fd(), reinterpret_cast<const uint8_t*>(restore.data()), restore.size());
  tty_.RestoreModes();
  terminal_signals::Disarm();
}

// Undoes what holding the view changed: the strip's image gone, the palette entries and the
// default background as the terminal gave them, colours and cursor, the main screen.
std::string TerminalHost::RestoreSequence() const {
  std::string s;
  if (features_.graphics != GraphicsMode::kBraille) {
    s += StripImageErase(features_.graphics) + "\x1b[2J";
  }
  return s + ColoursRestore() + std::string(kLeaveGraphicsView);
}

// The palette entries and the default background as the terminal gave them (an entry it did
// not tell is reset to its default): its own text colour on its own background again.
std::string TerminalHost::ColoursRestore() const {
  std::string s;
  if (features_.colour_mode == ColourMode::kPalette) {
    for (int i = 0; i < 16; ++i) s += EntryRestore(i, features_.palette[size_t(i)]);
    if (!features_.background.empty()) s += "\x1b]11;" + features_.background + "\x1b\\";
  }
  return s;
}

// Centres the 80 x 30 grid, on 24 to 29 rows with the strip below the picture smaller (in
// braille), or asks in one line for a larger terminal, which pauses the PC. The line is in the
// terminal's own colours, which the picture's palette and background may have hidden (dark
// text on a background gone black). A terminal that does not tell its size gets the grid at
// its top left.
void TerminalHost::PlaceGrid() {
  TerminalDevice::Size size = tty_.WindowSize();
  if (size.columns == 0 || size.rows == 0) size = {pc::kTextColumns, pc::kGraphicsRows};
  too_small_ = size.columns < pc::kTextColumns || size.rows < kFewestTerminalRows;
  redraw_ = true;
  if (!too_small_) {
    const auto [strip_rows, origin] = LayOutGrid(size.columns, size.rows);
    const CellPixels cell = features_.cell;
    const GraphicsMode strip =
        strip_rows < kStripRows
            ? GraphicsMode::kBraille
            : StripMode(features_.graphics, cell, origin.top + pc::kGraphicsRows - 1, size.rows);
    // An image that gives way to braille goes (sixel pixels go with the cells).
    if (strip == GraphicsMode::kBraille) output_.WriteAlways(StripImageErase(features_.graphics));
    renderer_.SetStripRows(strip_rows);
    renderer_.SetStripImage(strip, cell);
    renderer_.Place(origin.top, origin.left);
    log_.NoteStrip(strip, cell);
    return;
  }
  output_.WriteAlways(StripImageErase(features_.graphics) + ColoursRestore() +
                      "\x1b[0m\x1b[2J\x1b[H" + SizeRequest(size.columns, size.rows));
}

}  // namespace

int RunInTerminal(const std::string& command_line, uint32_t end_after_seconds) {
  TerminalSettings settings;
  std::string error;
  if (!ReadTerminalSettings(settings, error)) {
    std::fprintf(stderr, "adintro: %s\n", error.c_str());
    return 2;
  }
  TerminalDevice tty;
  if (settings.dumb) {
    std::fprintf(stderr,
                 "adintro: no terminal to show the intro in (TERM=dumb cannot move the "
                 "cursor)\n");
    return 1;
  }
  if (!tty.Open(error)) {
    std::fprintf(stderr, "adintro: no terminal to show the intro in (%s)\n", error.c_str());
    return 1;
  }
  if (!terminal_signals::Install()) {
    std::fprintf(stderr, "adintro: cannot set up signal handling\n");
    return 1;
  }
  KeyDecoder decoder;
  std::vector<BiosKeystroke> typed;
  TerminalFeatures features;
  if (tty.InForeground()) {
    tty.EnterRawMode();
    terminal_signals::Arm(tty.fd(), tty.SavedModes(), ProbeEntryReset(), "");
    const char* colorterm = std::getenv("COLORTERM");
    features = ProbeTerminal(tty.fd(), terminal_signals::Fd(), kProbeTimeoutMs,
                             {colorterm ? colorterm : "", settings.multiplexer, tty.WindowSize()},
                             decoder, typed);
  }
  if (settings.colours) features.colour_mode = *settings.colours;
  if (settings.graphics) features.graphics = *settings.graphics;
  // A forced image where the terminal told no cell size: a screen pixel to a terminal pixel.
  if (features.graphics != GraphicsMode::kBraille && !features.cell.Known()) {
    features.cell = {pc::kCellWidth, pc::kCellHeight};
  }
  TerminalHost host(tty, features, settings.ascii, std::move(decoder), std::move(typed));
  const int code = RunIntro(host, command_line, end_after_seconds, &host);
  host.Finish();
  tty.RestoreModes();
  terminal_signals::Disarm();
  return code;
}
