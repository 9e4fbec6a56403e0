// The terminal's input as BIOS keystrokes: characters, key sequences, replies, garbage.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

void Print(const BiosKeystroke& key, std::ostream& os) {
  os << "key(" << int(key.scan_code) << ", " << int(key.character) << ")";
}
void Print(const PaletteColourReply& reply, std::ostream& os) {
  os << "palette(" << reply.index << ", " << reply.colour << ")";
}
void Print(const BackgroundColourReply& reply, std::ostream& os) {
  os << "background(" << reply.colour << ")";
}
void Print(const SynchronizedOutputReply& reply, std::ostream& os) {
  os << "synchronized(" << reply.supported << ")";
}
void Print(const DeviceAttributesReply& reply, std::ostream& os) {
  os << "attributes(sixel " << reply.sixel << ")";
}
void Print(const KittyGraphicsReply& reply, std::ostream& os) {
  os << "kitty(" << reply.image << ", ok " << reply.ok << ")";
}
void Print(const CellSizeReply& reply, std::ostream& os) {
  os << "cell(" << reply.width << " x " << reply.height << ")";
}
void Print(const TextAreaSizeReply& reply, std::ostream& os) {
  os << "text area(" << reply.width << " x " << reply.height << ")";
}

}  // namespace

void PrintTo(const TerminalInput& input, std::ostream* os) {
  std::visit([os](const auto& alternative) { Print(alternative, *os); }, input);
}

namespace {

TerminalInput Key(uint8_t scan, uint8_t character) {
  return BiosKeystroke{scan, character};
}

TerminalInput Palette(int index, std::string colour) {
  return PaletteColourReply{index, std::move(colour)};
}

TerminalInput Synchronized(bool supported) {
  return SynchronizedOutputReply{supported};
}

TerminalInput Attributes(bool sixel = false) {
  return DeviceAttributesReply{sixel};
}

TerminalInput Kitty(int image, bool ok) {
  return KittyGraphicsReply{image, ok};
}

TerminalInput Cell(int width, int height) {
  return CellSizeReply{width, height};
}

TerminalInput TextArea(int width, int height) {
  return TextAreaSizeReply{width, height};
}

TerminalInput Background(std::string colour) {
  return BackgroundColourReply{std::move(colour)};
}

std::vector<TerminalInput> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<TerminalInput> out;
  decoder.Feed(bytes, out);
  return out;
}

std::string Printable(const std::string& bytes) {
  std::string s;
  for (const char c : bytes) {
    if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", uint8_t(c));
      s += hex;
    } else {
      s += c;
    }
  }
  return s;
}

struct Case {
  std::string bytes;
  std::vector<TerminalInput> expected;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Characters: ASCII, control keys, UTF-8 to CP437.
      {"a", {Key(0x1E, 'a')}},
      {"M", {Key(0x32, 'M')}},
      {"5", {Key(0x06, '5')}},
      {" ", {Key(0x39, ' ')}},
      {"\r", {Key(0x1C, 0x0D)}},
      {"\t", {Key(0x0F, 0x09)}},
      {"\x7f", {Key(0x0E, 0x08)}},
      {"\x08", {Key(0x0E, 0x08)}},
      {"\x03", {Key(0x2E, 0x03)}},
      {"\x1a", {Key(0x2C, 0x1A)}},
      {std::string("\0", 1), {Key(0x03, 0x00)}},
      {"\xc3\xa9", {Key(0, 0x82)}},      // é
      {"\xe2\x96\x91", {Key(0, 0xB0)}},  // ░
      {"\xe2\x82\xac", {}},              // € has no CP437 code
      {"Mx", {Key(0x32, 'M'), Key(0x2D, 'x')}},
      // Cursor and editing keys, CSI and SS3 forms, with modifiers.
      {"\x1b[A", {Key(0x48, 0)}},
      {"\x1b[B", {Key(0x50, 0)}},
      {"\x1b[C", {Key(0x4D, 0)}},
      {"\x1b[D", {Key(0x4B, 0)}},
      {"\x1bOA", {Key(0x48, 0)}},
      {"\x1bOC", {Key(0x4D, 0)}},
      {"\x1b[1;2A", {Key(0x48, 0)}},    // Shift+Up
      {"\x1b[1;5C", {Key(0x74, 0)}},    // Ctrl+Right
      {"\x1b[1;5D", {Key(0x73, 0)}},    // Ctrl+Left
      {"\x1b[1;3B", {Key(0xA0, 0)}},    // Alt+Down
      {"\x1b[1;7A", {Key(0x98, 0)}},    // Ctrl+Alt+Up: Alt wins
      {"\x1b[1;5:1C", {Key(0x74, 0)}},  // with an event sub-parameter
      {"\x1b[H", {Key(0x47, 0)}},
      {"\x1b[F", {Key(0x4F, 0)}},
      {"\x1bOH", {Key(0x47, 0)}},
      {"\x1b[1~", {Key(0x47, 0)}},
      {"\x1b[4~", {Key(0x4F, 0)}},
      {"\x1b[7~", {Key(0x47, 0)}},
      {"\x1b[8~", {Key(0x4F, 0)}},
      {"\x1b[2~", {Key(0x52, 0)}},
      {"\x1b[3~", {Key(0x53, 0)}},
      {"\x1b[3;5~", {Key(0x93, 0)}},  // Ctrl+Del
      {"\x1b[5~", {Key(0x49, 0)}},
      {"\x1b[6~", {Key(0x51, 0)}},
      {"\x1b[5;5~", {Key(0x84, 0)}},  // Ctrl+PgUp
      {"\x1b[Z", {Key(0x0F, 0)}},     // Shift+Tab
      // Function keys in their several forms.
      {"\x1bOP", {Key(0x3B, 0)}},
      {"\x1bOS", {Key(0x3E, 0)}},
      {"\x1b[11~", {Key(0x3B, 0)}},
      {"\x1b[15~", {Key(0x3F, 0)}},
      {"\x1b[17~", {Key(0x40, 0)}},
      {"\x1b[21~", {Key(0x44, 0)}},
      {"\x1b[1;2P", {Key(0x54, 0)}},   // Shift+F1
      {"\x1b[15;5~", {Key(0x62, 0)}},  // Ctrl+F5
      {"\x1b[21;3~", {Key(0x71, 0)}},  // Alt+F10
      {"\x1bO5P", {Key(0x5E, 0)}},     // Ctrl+F1, old SS3 form
      {"\x1b[[A", {Key(0x3B, 0)}},     // Linux console F1
      {"\x1b[[E", {Key(0x3F, 0)}},
      // Alt with a key.
      {"\x1bx", {Key(0x2D, 0)}},
      {"\x1bX", {Key(0x2D, 0)}},
      {"\x1b"
       "1",
       {Key(0x78, 0)}},
      {"\x1b"
       "0",
       {Key(0x81, 0)}},
      {"\x1b=", {Key(0x83, 0)}},
      {"\x1b\x1b[A", {Key(0x01, 0x1B), Key(0x48, 0)}},
      // Replies to the host's queries: never keys.
      {"\x1b]4;1;rgb:ffff/0000/0000\x1b\\", {Palette(1, "rgb:ffff/0000/0000")}},
      {"\x1b]4;15;rgb:ff/ff/ff\x07", {Palette(15, "rgb:ff/ff/ff")}},
      {"\x1b[?62;22c", {Attributes()}},
      {"\x1b[?1;2c", {Attributes()}},
      {"\x1b[?2026;2$y", {Synchronized(true)}},
      {"\x1b[?2026;1$y", {Synchronized(true)}},
      {"\x1b[?2026;0$y", {Synchronized(false)}},
      {"\x1b[?2026;4$y", {Synchronized(false)}},
      {"\x1b]4;3;rgb:1/2/3\x07\x1b[?1;2ca",
       {Palette(3, "rgb:1/2/3"), Attributes(), Key(0x1E, 'a')}},
      // Unknown and malformed input is dropped; what follows it still counts.
      {"\x1b[24~a", {Key(0x1E, 'a')}},  // F11: no key of the PC's BIOS
      {"\x1b[99~a", {Key(0x1E, 'a')}},
      {"\x1b[1;5Xa", {Key(0x1E, 'a')}},
      {"\x1b[<0;10;20Ma", {Key(0x1E, 'a')}},  // a mouse report
      {"\x1b[>1;2c", {}},                     // secondary attributes
      {"\x1b]2;title\x07"
       "a",
       {Key(0x1E, 'a')}},                       // another OSC
      {"\x1b]4;x;y\x1b\\a", {Key(0x1E, 'a')}},  // an OSC 4 that is no reply
      {"\x1b[\x03", {Key(0x2E, 0x03)}},         // a sequence broken off by a key
      {"\x1b[1;\x1b[A", {Key(0x48, 0)}},
      {"\x1b]4;1;rgb\x1b[B", {Palette(1, "rgb"), Key(0x50, 0)}},  // ended by a lone ESC
      {"\x1bO\x0d", {Key(0x18, 0), Key(0x1C, 0x0D)}},             // Alt+O, Enter
      {"\xff"
       "a",
       {Key(0x1E, 'a')}},
      {"\xc3(a", {Key(0x0A, '('), Key(0x1E, 'a')}},
      {"\x80"
       "b",
       {Key(0x30, 'b')}},
      {"\x1b[" + std::string(70, '1') + "~a", {Key(0x1E, 'a')}},
      {"\x1b]4;1;" + std::string(600, '1') +
           "\x07"
           "a",
       {Key(0x1E, 'a')}},
      {"\x1b]2;" + std::string(600, '1') + "\x1b\\a", {Key(0x1E, 'a')}},
      // Device attributes: 4 is sixel from the VT220's class on, not in a VT100's or VT132's.
      {"\x1b[?62;4c", {Attributes(true)}},
      {"\x1b[?62;;4c", {Attributes(true)}},
      {"\x1b[?65;44;14c", {Attributes(false)}},
      {"\x1b[?4;6c", {Attributes(false)}},               // a VT132
      {"\x1b[?1;4c", {Attributes(false)}},               // a VT100 with the graphics processor
      {"\x1b[?62;4;" + std::string(60, '2') + "c", {}},  // overlong
      // Window reports: only whole size reports count, and none is a key.
      {"\x1b[6;99999;1t", {Cell(1, 99999)}},
      {"\x1b[4;0;0t", {TextArea(0, 0)}},  // a terminal that does not know its pixels
      {"\x1b[6;100000;8ta", {Key(0x1E, 'a')}},
      {"\x1b[6;0000000017;8ta", {Cell(8, 17), Key(0x1E, 'a')}},  // the value counts
      {"\x1b[6;17ta", {Key(0x1E, 'a')}},
      {"\x1b[6;17;8;1ta", {Key(0x1E, 'a')}},
      {"\x1b[6;;8ta", {Key(0x1E, 'a')}},
      {"\x1b[6;17;ta", {Key(0x1E, 'a')}},
      {"\x1b[;17;8ta", {Key(0x1E, 'a')}},
      {"\x1b[?6;17;8ta", {Key(0x1E, 'a')}},
      {"\x1b[>6;17;8ta", {Key(0x1E, 'a')}},
      {"\x1b[6;17;8 ta", {Key(0x1E, 'a')}},
      {"\x1b[ta", {Key(0x1E, 'a')}},
      {"\x1b[16ta", {Key(0x1E, 'a')}},   // a window operation
      {"\x1b[1;5ta", {Key(0x1E, 'a')}},  // the form of a key with modifiers
      {"\x1b[6;17;8" + std::string(60, '0') + "ta", {Key(0x1E, 'a')}},
      {"\x1b[6;17\x03", {Key(0x2E, 0x03)}},  // broken off by a key
      // Kitty graphics replies: G, keys, ';', the message.
      {"\x1b_Gi=31,p=7;OK\x1b\\", {Kitty(31, true)}},
      {"\x1b_Gp=7,i=0031;OK\x07", {Kitty(31, true)}},
      {"\x1b_Gi=31;OKAY\x1b\\", {Kitty(31, false)}},
      {"\x1b_Gi=31;\x1b\\", {Kitty(31, false)}},
      {"\x1b_Gi=999999999;OK\x1b\\", {Kitty(999999999, true)}},
      {"\x1b_Gi=1234567890;OK\x1b\\a", {Key(0x1E, 'a')}},
      {"\x1b_Gi=3x;OK\x1b\\a", {Key(0x1E, 'a')}},
      {"\x1b_Gi=;OK\x1b\\a", {Key(0x1E, 'a')}},
      {"\x1b_GI=31;OK\x1b\\a", {Key(0x1E, 'a')}},  // no i=
      {"\x1b_Gi=31\x1b\\a", {Key(0x1E, 'a')}},     // no message
      {"\x1b_gi=31;OK\x1b\\a", {Key(0x1E, 'a')}},
      {"\x1bPGi=31;OK\x1b\\a", {Key(0x1E, 'a')}},  // a DCS string
      {"\x1b]Gi=31;OK\x1b\\a", {Key(0x1E, 'a')}},  // an OSC string
      {"\x1b_Gi=31;" + std::string(600, 'O') + "\x1b\\a", {Key(0x1E, 'a')}},
      {"\x1b_Gi=31;OK\x1b[A", {Kitty(31, true), Key(0x48, 0)}},  // ended by a lone ESC
  };
  return cases;
}

// The replies of real terminals to the host's queries and to others' (a multiplexer or a
// shell may have asked), as they send them.
const std::vector<Case>& Replies() {
  static const std::vector<Case> replies = {
      // xterm, asked with BEL: it answers with BEL.
      {"\x1b]4;1;rgb:cdcd/0000/0000\x07", {Palette(1, "rgb:cdcd/0000/0000")}},
      {"\x1b]11;rgb:ffff/ffff/ffff\x07", {Background("rgb:ffff/ffff/ffff")}},
      {"\x1b[?2026;0$y", {Synchronized(false)}},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {Attributes()}},
      {"\x1b[>41;379;0c", {}},                // secondary attributes
      {"\x1bP1$r0m\x1b\\", {}},               // DECRQSS
      {"\x1bP1+r6b637531=1b4f41\x1b\\", {}},  // XTGETTCAP
      // rxvt-unicode ends a string with a lone ESC, before its next reply or none.
      {"\x1b]4;0;rgb:0000/0000/0000\x1b\x1b]4;1;rgb:cdcd/0000/0000\x1b\x1b[?1;2c",
       {Palette(0, "rgb:0000/0000/0000"), Palette(1, "rgb:cdcd/0000/0000"), Attributes()}},
      {"\x1b]11;rgb:0000/0000/0000\x1b\x1b[?1;2c",
       {Background("rgb:0000/0000/0000"), Attributes()}},
      // kitty and others end strings with ST.
      {"\x1b]4;1;rgb:cc/04/03\x1b\\", {Palette(1, "rgb:cc/04/03")}},
      {"\x1b[?2026;2$y", {Synchronized(true)}},
      {"\x1b[?62;c", {Attributes()}},
      {"\x1b[?0u", {}},  // keyboard protocol flags
      {"\x1b_Gi=1;OK\x07", {Kitty(1, true)}},
      {"\x1b_Gi=31;ENOENT:No such image\x1b\\", {Kitty(31, false)}},
      // What terminals that draw images answer to the graphics and size queries (at 80 x 30,
      // Konsole at 99 x 34). xterm -ti vt340 answers the window reports only where its
      // allowWindowOps resource is set.
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;540;720t\x1b[?62;c",
       {Kitty(31, true), Cell(9, 18), TextArea(720, 540), Attributes(false)}},  // kitty
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;17;8t\x1b[4;578;792t\x1b[?62;1;4c",
       {Kitty(31, true), Cell(8, 17), TextArea(792, 578), Attributes(true)}},  // Konsole
      {"\x1b[6;19;10t\x1b[4;570;800t\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
       {Cell(10, 19), TextArea(800, 570), Attributes(true)}},   // mlterm
      {"\x1b[?63;1;2;4;6;9;15;16;22;28c", {Attributes(true)}},  // xterm -ti vt340
      {"\x1b[6;13;6t\x1b[4;390;480t", {Cell(6, 13), TextArea(480, 390)}},
      // tmux and screen.
      {"\x1b[?1;2c", {Attributes()}},
      {"\x1b[>84;0;0c", {}},
      {"\x1bP>|tmux 3.3a\x1b\\", {}},  // XTVERSION
      // Cursor position reports and mode reports, also without the private marker.
      {"\x1b[24;80R", {}},
      {"\x1b[1;1R", {}},
      {"\x1b[1;80R", {}},
      {"\x1b[?24;80;1R", {}},
      {"\x1b[4;2$y", {}},
      {"\x1b[8;30;80t", {}},  // window size report
  };
  return replies;
}

// Every split of `bytes` into two reads gives what the whole gives.
void ExpectSameForEverySplit(const std::string& bytes) {
  const std::vector<TerminalInput> whole = Decode(bytes);
  for (size_t split = 1; split < bytes.size(); ++split) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.Feed(bytes.substr(0, split), out);
    decoder.Feed(bytes.substr(split), out);
    EXPECT_EQ(out, whole) << Printable(bytes) << " split at " << split;
  }
}

TEST(TerminalKeyDecoder, RepliesAreNeverKeysWholeSplitOrByteByByteBetweenKeys) {
  for (const Case& reply : Replies()) {
    const std::string bytes = "a" + reply.bytes + "b";
    std::vector<TerminalInput> expected = {Key(0x1E, 'a')};
    expected.insert(expected.end(), reply.expected.begin(), reply.expected.end());
    expected.push_back(Key(0x30, 'b'));
    EXPECT_EQ(Decode(bytes), expected) << Printable(bytes);
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    for (const char byte : bytes) decoder.Feed(std::string(1, byte), out);
    EXPECT_EQ(out, expected) << Printable(bytes);
    EXPECT_FALSE(decoder.Pending()) << Printable(bytes);
    ExpectSameForEverySplit(bytes);
  }
}

TEST(TerminalKeyDecoder, AReplyLeftUnfinishedWhenTheTimeRunsOutGivesNoKey) {
  // The last reply of a terminal that ends strings with a lone ESC, and replies cut off.
  for (const std::string bytes : {"\x1b]4;15;rgb:ffff/ffff/ffff\x1b", "\x1b]11;rgb:ff", "\x1bP1$r0",
                                  "\x1b[?64;1", "\x1b_Gi=1", "\x1b_Gi=31;OK\x1b", "\x1b[6;17;8"}) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.Feed(bytes, out);
    decoder.Expire(out);
    EXPECT_EQ(out, std::vector<TerminalInput>{}) << Printable(bytes);
  }
}

TEST(TerminalKeyDecoder, GivesTheSameForEverySplitIntoTwoReads) {
  std::string all = "x";
  for (const Case& c : Cases()) all += c.bytes;
  for (const Case& c : Replies()) all += c.bytes;
  ExpectSameForEverySplit(all);
  // An overlong sequence broken by a parameter after its intermediate: dropped whole.
  const std::string overlong = "\x1b[" + std::string(70, '1') + "!1A" + "z";
  EXPECT_EQ(Decode(overlong), std::vector<TerminalInput>{Key(0x2C, 'z')});
  ExpectSameForEverySplit(overlong);
  ExpectSameForEverySplit("\x1b[" + std::string(63, '1') + "~z\x1b]4;1;" + std::string(511, 'f') +
                          "\x07z");
  // Found by the decoder's fuzz harness: a device attributes reply whose parameters run past
  // the bound.
  ExpectSameForEverySplit("\x1b[?23;2" + std::string(57, '"') + "3c");
}

TEST(TerminalKeyDecoder, DecodesEachSequenceWhole) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Decode(c.bytes), c.expected) << Printable(c.bytes);
  }
}

TEST(TerminalKeyDecoder, GivesTheSameWhenEverySequenceArrivesByteByByte) {
  for (const Case& c : Cases()) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    for (const char byte : c.bytes) decoder.Feed(std::string(1, byte), out);
    EXPECT_EQ(out, c.expected) << Printable(c.bytes);
    EXPECT_FALSE(decoder.Pending()) << Printable(c.bytes);
  }
}

TEST(TerminalKeyDecoder, KeepsACutOffSequenceForTheNextRead) {
  KeyDecoder decoder;
  std::vector<TerminalInput> out;
  decoder.Feed("a\x1b[1;", out);
  EXPECT_EQ(out, std::vector<TerminalInput>{Key(0x1E, 'a')});
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("5C\x1b]4;2;rgb:00/", out);
  decoder.Feed("80/00\x1b", out);
  decoder.Feed("\\", out);
  EXPECT_EQ(out,
            (std::vector<TerminalInput>{Key(0x1E, 'a'), Key(0x74, 0), Palette(2, "rgb:00/80/00")}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalKeyDecoder, WhatIsLeftWhenTheTimeRunsOut) {
  const struct {
    std::string bytes;
    std::vector<TerminalInput> expected;
  } cases[] = {
      {"\x1b", {Key(0x01, 0x1B)}},  // a lone ESC is the Esc key
      {"\x1b\x1b", {Key(0x01, 0x1B), Key(0x01, 0x1B)}},
      {"\x1b[", {Key(0x1A, 0)}},  // Alt+[
      {"\x1bO", {Key(0x18, 0)}},  // Alt+O
      {"\x1b]", {Key(0x1B, 0)}},  // Alt+]
      {"\x1b[1;5", {}},           // an unfinished sequence
      {"\x1b]4;1;rgb:ff", {}},
      {"\xe2\x96", {}},  // an unfinished character
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.Feed(c.bytes, out);
    EXPECT_TRUE(decoder.Pending()) << Printable(c.bytes);
    decoder.Expire(out);
    EXPECT_EQ(out, c.expected) << Printable(c.bytes);
    EXPECT_FALSE(decoder.Pending());
    // Nothing of it is left to spoil the next key.
    out.clear();
    decoder.Feed("a", out);
    EXPECT_EQ(out, std::vector<TerminalInput>{Key(0x1E, 'a')}) << Printable(c.bytes);
  }
}

TEST(TerminalKeyDecoder, AnEndlessSequenceIsDroppedUntilItEndsOrTheTimeRunsOut) {
  for (const std::string start : {"\x1b]4;1;", "\x1b[1;"}) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.Feed(start, out);
    for (int i = 0; i < 100; ++i) decoder.Feed("0123456789", out);
    EXPECT_TRUE(out.empty()) << Printable(start);
    EXPECT_TRUE(decoder.Pending());
    decoder.Expire(out);
    decoder.Feed("a", out);
    EXPECT_EQ(out, std::vector<TerminalInput>{Key(0x1E, 'a')}) << Printable(start);
  }
}

}  // namespace
