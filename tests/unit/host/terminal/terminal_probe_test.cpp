// The start-up probe against a played terminal on a socket: the colour mode it chooses from
// the answers (palette mode only where the palette change was read back), the probe entry put
// back on every way out of it, and the way of drawing the dots.
#include "host/terminal/terminal_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "host/terminal/terminal_settings.h"
#include "tests/support/hostile_terminals.h"
#include "tests/support/terminal_answers.h"

namespace {

struct ProbeResult {
  TerminalFeatures features;
  std::vector<BiosKeystroke> typed;
  std::string queries;  // what the program wrote up to its last query
  std::string after;    // and after it
};

// Runs the probe with `terminal` answering once the last query came (or never, if empty).
ProbeResult Probe(const std::optional<TerminalAnswers>& terminal, const char* colorterm,
                  int timeout_ms = 5000, bool signal_waiting = false,
                  TerminalDevice::Size size = {80, 30}) {
  ProbeResult result;
  int tty[2], signals[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, tty) != 0 || pipe(signals) != 0) return result;
  if (signal_waiting) {
    EXPECT_EQ(write(signals[1], "\x0f", 1), 1);
  }
  std::string written;
  std::thread player([&] {
    bool answered = false;
    char buffer[4096];
    pollfd p{tty[1], POLLIN, 0};
    while (poll(&p, 1, 10000) == 1) {
      const ssize_t n = read(tty[1], buffer, sizeof buffer);
      if (n <= 0) break;
      written.append(buffer, size_t(n));
      if (!answered && terminal && written.find("\x1b[c") != std::string::npos) {
        const std::string reply = Answer(written, *terminal);
        // The probe may have ended already (a signal waited): then the answer is lost.
        send(tty[1], reply.data(), reply.size(), MSG_NOSIGNAL);
        answered = true;
      }
    }
  });
  KeyDecoder decoder;
  std::vector<BiosKeystroke> typed;
  const TerminalPlace place = {colorterm ? colorterm : "", false, size};
  result.features = ProbeTerminal(tty[0], signals[0], timeout_ms, place, decoder, typed);
  // The answers are no keys.
  if (!terminal || terminal->raw_replies.empty()) {
    EXPECT_TRUE(typed.empty());
  }
  result.typed = typed;
  close(tty[0]);
  player.join();
  for (const int fd : {tty[1], signals[0], signals[1]}) close(fd);
  const size_t last = written.find("\x1b[c");
  if (last == std::string::npos) return result;
  result.queries = written.substr(0, last + 3);
  result.after = written.substr(last + 3);
  return result;
}

const std::string kEntryPutBack = "\x1b]4;1;" + EntryColour(1) + "\x1b\\";
const std::string kEntryReset = "\x1b]104;1\x1b\\";

TEST(TerminalProbe, PaletteModeOnlyWhereTheChangeIsReadBack) {
  const struct {
    const char* terminal;
    bool palette;
    PaletteChange change;
    const char* colorterm;
    ColourMode mode;
    std::string put_back;  // what follows the queries
    std::string entry1;    // the entry as the host will put it back
  } cases[] = {
      {"takes the change", true, PaletteChange::kShown, nullptr, ColourMode::kPalette,
       kEntryPutBack, EntryColour(1)},
      // Its first answer shows the probe colour too: no record of the old one, so the
      // entry gets its default back.
      {"answers with the palette at the end", true, PaletteChange::kShownEverywhere, nullptr,
       ColourMode::kPalette, kEntryReset, ""},
      {"answers the old colour", true, PaletteChange::kIgnored, nullptr, ColourMode::kTrueColour,
       kEntryPutBack, EntryColour(1)},
      {"answers the old colour, COLORTERM=truecolor", true, PaletteChange::kIgnored, "truecolor",
       ColourMode::kTrueColour, kEntryPutBack, EntryColour(1)},
      {"does not answer the read-back", true, PaletteChange::kUnanswered, nullptr,
       ColourMode::kTrueColour, kEntryPutBack, EntryColour(1)},
      {"answers no palette query", false, PaletteChange::kShown, nullptr, ColourMode::kCube256,
       kEntryReset, ""},
      {"answers no palette query, COLORTERM=24bit", false, PaletteChange::kShown, "24bit",
       ColourMode::kTrueColour, kEntryReset, ""},
  };
  for (const auto& c : cases) {
    TerminalAnswers terminal;
    terminal.palette = c.palette;
    terminal.change = c.change;
    const ProbeResult result = Probe(terminal, c.colorterm);
    EXPECT_EQ(result.features.colour_mode, c.mode) << c.terminal;
    EXPECT_EQ(result.after, c.put_back) << c.terminal;
    EXPECT_EQ(result.features.palette[1], c.entry1) << c.terminal;
    if (c.palette) {
      EXPECT_EQ(result.features.palette[15], EntryColour(15)) << c.terminal;
    }
  }
}

// A change is asked for once, and read back in the same round trip, before the query that
// ends the wait.
TEST(TerminalProbe, TheChangeAndItsReadBackComeBeforeTheLastQuery) {
  const ProbeResult result = Probe(TerminalAnswers{}, nullptr);
  const std::string& q = result.queries;
  const size_t change = q.find("\x1b]4;1;rgb:");
  ASSERT_NE(change, std::string::npos);
  EXPECT_EQ(q.find("\x1b]4;1;rgb:", change + 1), std::string::npos);
  EXPECT_NE(q.find("\x1b]4;1;?", change), std::string::npos);
  EXPECT_LT(q.find("\x1b]4;15;?"), change);  // after every entry was asked for
}

constexpr GraphicsMode kKitty = GraphicsMode::kKitty, kSixel = GraphicsMode::kSixel,
                       kBraille = GraphicsMode::kBraille;

// Played terminals like those that draw images, and others; each answers in the one round trip.
// The sizes are as those terminals gave them at 80 x 30 (Konsole at 99 x 34).
TEST(TerminalProbe, TheDotsAreAnImageWhereTheTerminalDrawsOneAndTellsItsCellSize) {
  const struct {
    const char* terminal;
    std::string kitty;  // its answer to the kitty graphics query
    bool sixel;
    PixelReports pixels;
    TerminalDevice::Size size;  // as the terminal device tells it
    GraphicsChoice chosen;
  } cases[] = {
      {"kitty", "OK", false, {{9, 18}, 720, 540}, {80, 30, 720, 540}, {kKitty, {9, 18}}},
      {"Konsole: both", "OK", true, {{8, 17}, 792, 578}, {99, 34, 798, 584}, {kKitty, {8, 17}}},
      {"mlterm", "", true, {{10, 19}, 800, 570}, {80, 30, 800, 570}, {kSixel, {10, 19}}},
      // xterm answers no window report unless its allowWindowOps is set; its device tells the
      // size with its border.
      {"xterm -ti vt340", "", true, {}, {80, 30, 484, 394}, {kSixel, {6, 13}}},
      {"xterm -ti vt340, reports", "", true, {{6, 13}, 480, 390}, {80, 30}, {kSixel, {6, 13}}},
      {"sixel, the area's report", "", true, {{}, 805, 575}, {80, 30}, {kSixel, {10, 19}}},
      {"sixel, no size in cells", "", true, {{}, 800, 570}, {}, {kBraille, {}}},
      {"sixel, no sizes", "", true, {}, {80, 30}, {kBraille, {}}},
      {"kitty graphics, no sizes", "OK", false, {}, {80, 30}, {kBraille, {}}},
      {"kitty refused, sixel", "EINVAL:bad format", true, {{8, 16}}, {80, 30}, {kSixel, {8, 16}}},
      {"sizes but no images", "", false, {{7, 14}, 560, 420}, {80, 30}, {kBraille, {7, 14}}},
  };
  for (const auto& c : cases) {
    TerminalAnswers terminal;
    terminal.kitty = c.kitty;
    terminal.sixel = c.sixel;
    terminal.pixels = c.pixels;
    const ProbeResult result = Probe(terminal, nullptr, 5000, false, c.size);
    EXPECT_EQ(result.features.graphics, c.chosen.mode) << c.terminal;
    EXPECT_EQ(result.features.cell, c.chosen.cell) << c.terminal;
    EXPECT_EQ(result.features.colour_mode, ColourMode::kPalette) << c.terminal;
  }
  // A multiplexer answers the device attributes itself and passes nothing else on.
  TerminalAnswers multiplexer;
  multiplexer.palette = false;
  const ProbeResult tmux = Probe(multiplexer, nullptr);
  EXPECT_EQ(tmux.features.graphics, kBraille);
  EXPECT_FALSE(tmux.features.cell.Known());
  // The queries that draw images and tell sizes come before the one that ends the wait.
  EXPECT_NE(tmux.queries.find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"), std::string::npos);
  EXPECT_NE(tmux.queries.find(CellSizeQuery()), std::string::npos);
  EXPECT_EQ(CellSizeQuery(), "\x1b[16t\x1b[14t");
  // What a terminal prints of a query it does not know is erased before the last query: the
  // cursor saved at the start, put back and the rest of its line erased.
  EXPECT_EQ(tmux.queries.rfind("\0337\x1b]4;0;?", 0), 0u);
  const std::string last = "\0338\x1b[K\x1b[c";
  EXPECT_EQ(tmux.queries.substr(tmux.queries.size() - last.size()), last);
}

TEST(TerminalProbe, ChoosesTheGraphicsFromTheAnswersAndTheCellSize) {
  const struct {
    const char* answers;
    GraphicsAnswers heard;
    TerminalDevice::Size size;
    GraphicsChoice chosen;
  } cases[] = {
      {"kitty and sixel", {true, true, {{9, 18}}}, {80, 30}, {kKitty, {9, 18}}},
      {"sixel", {false, true, {{9, 18}}}, {80, 30}, {kSixel, {9, 18}}},
      {"neither", {false, false, {{9, 18}}}, {80, 30}, {kBraille, {9, 18}}},
      // The cell's own report wins over the text area's, and that over the device's.
      {"every size", {true, false, {{9, 18}, 1000, 1000}}, {80, 30, 1600, 1200}, {kKitty, {9, 18}}},
      {"area report", {true, false, {{}, 805, 575}}, {80, 30, 1600, 1200}, {kKitty, {10, 19}}},
      {"the device's size", {true, false, {}}, {80, 30, 805, 575}, {kKitty, {10, 19}}},
      {"a cell reported 0 x 0", {false, true, {{0, 0}, 640, 480}}, {80, 30}, {kSixel, {8, 16}}},
      {"area 0 x 0", {false, true, {{0, 0}, 0, 0}}, {80, 30, 640, 480}, {kSixel, {8, 16}}},
      {"a cell half reported", {false, true, {{8, 0}}}, {80, 30}, {}},
      {"columns unknown", {true, false, {{}, 805, 575}}, {0, 30, 805, 575}, {}},
      {"rows unknown", {true, false, {{}, 805, 575}}, {80, 0, 805, 575}, {}},
      {"an area narrower than its columns", {true, false, {{}, 79, 575}}, {80, 30}, {}},
      {"no size", {true, true, {}}, {80, 30}, {}},
      // No real cell is larger than kLargestCell, whichever size tells it.
      {"the largest cell", {true, false, {kLargestCell}}, {80, 30}, {kKitty, kLargestCell}},
      {"a pixel wider",
       {true, false, {{kLargestCell.width + 1, kLargestCell.height}}},
       {80, 30},
       {}},
      {"a pixel taller",
       {false, true, {{kLargestCell.width, kLargestCell.height + 1}}},
       {80, 30},
       {}},
      {"65535 x 65535", {false, true, {{65535, 65535}}}, {80, 30}, {}},
      {"a larger cell before a sane area", {false, true, {{500, 1000}, 800, 600}}, {80, 30}, {}},
      {"the largest cell's area, rounded down",
       {false, true, {{}, 80 * kLargestCell.width + 79, 30 * kLargestCell.height + 29}},
       {80, 30},
       {kSixel, kLargestCell}},
      {"an area past it",
       {false, true, {{}, 80 * (kLargestCell.width + 1), 30 * kLargestCell.height}},
       {80, 30},
       {}},
      {"the device's pixels past it", {true, false, {}}, {80, 30, 65535, 65535}, {}},
      {"past it in one row", {true, false, {}}, {1, 1, 65535, 65535}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseGraphics(c.heard, c.size), c.chosen) << c.answers;
  }
}

// However the probe ends, the entry it changed is put back.
TEST(TerminalProbe, TheEntryIsPutBackWhenNoAnswerComesOrASignalWaits) {
  const ProbeResult silent = Probe(std::nullopt, nullptr, 200);
  EXPECT_EQ(silent.features.colour_mode, ColourMode::kCube256);
  EXPECT_EQ(silent.features.graphics, GraphicsMode::kBraille);
  EXPECT_EQ(silent.after, kEntryReset);
  const ProbeResult signalled = Probe(TerminalAnswers{}, nullptr, 5000, true);
  EXPECT_EQ(signalled.after, kEntryReset);
  EXPECT_NE(signalled.features.colour_mode, ColourMode::kPalette);
}

TEST(TerminalProbe, ColoursAsTerminalsWriteThem) {
  const struct {
    const char* reported;
    bool is_12_34_56;
  } cases[] = {
      {"rgb:12/34/56", true},
      {"rgb:1212/3434/5656", true},
      {"rgb:121/343/565", true},
      {"rgb:1234/3456/5678", true},
      {"rgb:0012/0034/0056", false},
      {"rgb:1313/3434/5656", false},
      {"rgb:1/3/5", false},
      {"rgb:12/34", false},
      {"rgb:12/34/56/78", false},
      {"rgb:12/34/5g", false},
      {"rgb:12345/34/56", false},
      {"rgb:12//56", false},
      {"rgba:12/34/56/ff", false},
      {"#123456", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsColour(c.reported, 0x12, 0x34, 0x56), c.is_12_34_56) << c.reported;
  }
  EXPECT_TRUE(IsColour("rgb:FFFF/0000/8080", 0xFF, 0x00, 0x80));
}

// The replies that the played terminal gives to the probe's queries, decided as the probe
// does, without a terminal.
TerminalFeatures Decided(const TerminalAnswers& terminal, const TerminalPlace& place) {
  KeyDecoder decoder;
  std::vector<TerminalInput> replies;
  decoder.Feed(Answer(ProbeQueries(place.multiplexer), terminal), replies);
  ProbeAnswers answers;
  for (const TerminalInput& reply : replies) answers.Take(reply);
  return DecideFeatures(answers, place);
}

TEST(TerminalProbe, TheAnswersDecideTheColours) {
  const struct {
    const char* terminal;
    bool palette;
    PaletteChange change;
    const char* colorterm;
    ColourMode colours;
  } cases[] = {
      {"takes the palette's change", true, PaletteChange::kShown, "", ColourMode::kPalette},
      {"shows it in every answer", true, PaletteChange::kShownEverywhere, "", ColourMode::kPalette},
      {"ignores it", true, PaletteChange::kIgnored, "", ColourMode::kTrueColour},
      {"answers the read-back not", true, PaletteChange::kUnanswered, "", ColourMode::kTrueColour},
      {"answers no palette query", false, PaletteChange::kShown, "", ColourMode::kCube256},
      {"none, COLORTERM=truecolor", false, PaletteChange::kShown, "truecolor",
       ColourMode::kTrueColour},
      {"none, COLORTERM=24bit", false, PaletteChange::kShown, "24bit", ColourMode::kTrueColour},
      {"none, COLORTERM=yes", false, PaletteChange::kShown, "yes", ColourMode::kCube256},
  };
  for (const auto& c : cases) {
    TerminalAnswers terminal;
    terminal.palette = c.palette;
    terminal.change = c.change;
    EXPECT_EQ(Decided(terminal, {c.colorterm, false, {80, 30}}).colour_mode, c.colours)
        << c.terminal;
  }
}

TEST(TerminalProbe, TheAnswersDecideTheImagesAndTheCell) {
  const struct {
    const char* terminal;
    const char* kitty;  // its answer to the kitty query
    bool sixel;
    CellPixels reported;  // its answer to CSI 16 t
    const char* replies;  // and what it sends besides
    bool multiplexer;
    TerminalDevice::Size size;
    GraphicsMode graphics;
    CellPixels cell;
  } cases[] = {
      {"kitty", "OK", false, {9, 18}, "", false, {80, 30}, kKitty, {9, 18}},
      {"kitty refuses", "ENOTSUPPORTED:", false, {9, 18}, "", false, {80, 30}, kBraille, {9, 18}},
      {"an OK about another image",
       "",
       false,
       {9, 18},
       "\x1b_Gi=7;OK\x1b\\",
       false,
       {80, 30},
       kBraille,
       {9, 18}},
      // Inside a multiplexer no kitty query is sent: an OK is not to it.
      {"kitty's OK inside a multiplexer, and sixel",
       "",
       true,
       {9, 18},
       "\x1b_Gi=31;OK\x1b\\",
       true,
       {80, 30},
       kSixel,
       {9, 18}},
      {"kitty's OK inside a multiplexer",
       "",
       false,
       {9, 18},
       "\x1b_Gi=31;OK\x1b\\",
       true,
       {80, 30},
       kBraille,
       {9, 18}},
      {"sixel, the device's pixels", "", true, {}, "", false, {80, 30, 800, 600}, kSixel, {10, 20}},
      {"sixel, a later report",
       "",
       true,
       {9, 18},
       "\x1b[6;20;10t",
       false,
       {80, 30},
       kSixel,
       {10, 20}},
      {"sixel, a cell past the largest",
       "",
       true,
       {kLargestCell.width + 1, kLargestCell.height + 2},
       "",
       false,
       {80, 30},
       kBraille,
       {}},
      {"keys among the replies",
       "OK",
       false,
       {9, 18},
       "ab\x1b[A",
       false,
       {80, 30},
       kKitty,
       {9, 18}},
  };
  for (const auto& c : cases) {
    TerminalAnswers terminal;
    terminal.kitty = c.kitty;
    terminal.sixel = c.sixel;
    terminal.pixels.cell = c.reported;
    terminal.raw_replies = c.replies;
    const TerminalFeatures features = Decided(terminal, {"", c.multiplexer, c.size});
    EXPECT_EQ(features.graphics, c.graphics) << c.terminal;
    EXPECT_EQ(features.cell, c.cell) << c.terminal;
  }
}

// The hostile terminals of the tests over a pty and over sshd, decided without a terminal.
TEST(TerminalProbe, NoAnswerMakesACellLargerThanTheLargest) {
  for (const HostileTerminal& t : HostileTerminals()) {
    const TerminalFeatures features =
        Decided(t.answers, {"", false, {80, 30, t.pixel_width, t.pixel_height}});
    EXPECT_EQ(features.graphics != kBraille, t.image) << t.name;
    EXPECT_LE(features.cell.width, kLargestCell.width) << t.name;
    EXPECT_LE(features.cell.height, kLargestCell.height) << t.name;
  }
}

// A terminal that sends keys on and on while the probe waits leaves as many as the PC's
// type-ahead buffer takes, and the probe still ends at the last answer.
TEST(TerminalProbe, KeysTypedDuringTheProbeAreKeptUpToTheTypeAheadBuffer) {
  TerminalAnswers terminal;
  terminal.raw_replies = std::string(100000, 'x');
  const ProbeResult result = Probe(terminal, nullptr);
  EXPECT_EQ(result.typed.size(), 16u);
  EXPECT_EQ(result.features.colour_mode, ColourMode::kPalette);
}

// Inside tmux or GNU screen the probe sends no APC string (tmux makes it the pane's title,
// screen shows it in its status line), and else the same queries.
TEST(TerminalProbe, InsideAMultiplexerNoKittyQuery) {
  const std::string kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  std::string outside = ProbeQueries(false);
  const size_t at = outside.find(kitty_query);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(ProbeQueries(true), outside.erase(at, kitty_query.size()));
  EXPECT_EQ(ProbeQueries(true).find("\x1b_"), std::string::npos);

  const struct {
    const char *term, *tmux, *sty;
    bool multiplexer;
  } cases[] = {
      {"tmux-256color", "/tmp/tmux-0/default,4242,0", nullptr, true},
      {"screen-256color", "/tmp/tmux-0/default,4242,0", nullptr, true},
      {"screen.xterm-256color", nullptr, "4243.pts-1.host", true},
      // Over a remote login only TERM tells.
      {"screen", nullptr, nullptr, true},
      {"tmux", nullptr, nullptr, true},
      {"xterm-256color", nullptr, nullptr, false},
      {"xterm-kitty", "", "", false},
      {nullptr, nullptr, nullptr, false},
      {"xterm-256color", nullptr, "4243.pts-1.host", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InMultiplexer(c.term, c.tmux, c.sty), c.multiplexer)
        << (c.term ? c.term : "no TERM") << ", TMUX " << (c.tmux ? c.tmux : "unset") << ", STY "
        << (c.sty ? c.sty : "unset");
  }
}

}  // namespace
