// What a terminal sends, as BIOS keystrokes: characters (ASCII and UTF-8) become their CP437
// codes, the escape sequences of cursor, editing and function keys (CSI and SS3 forms, with
// modifiers) become character 0 and an IBM scan code, ESC and a key is Alt with that key.
// The terminal's replies come out as replies or not at all, never as keys: OSC, DCS and APC
// strings (ended by BEL, ESC \ or a lone ESC), control sequences with a private marker
// (device attributes, mode reports), cursor position reports and window reports (final t).
// Malformed, unknown and overlong sequences are dropped whole without holding up what follows.
// Bytes are decoded one at a time, so the keys are the same however the input is split into reads.
//
// The forms follow ECMA-48 (5th edition, 1991): 5.3 the C1 controls as ESC and a byte (CSI,
// SS3, OSC, DCS, APC, ST), 5.4 control sequences (parameter bytes 03/00 to 03/15, a private
// parameter string starting with 03/12 to 03/15, intermediate bytes 02/00 to 02/15, a final
// byte 04/00 to 07/14) and 5.6 control strings; and xterm's "Xterm Control Sequences": "PC-Style
// Function Keys" and "VT220-Style Function Keys" for the keys and their modifier parameter,
// "Alt and Meta Keys" for ESC and a key, and the replies of "Operating System Commands" and
// "Functions using CSI" (device attributes, DECRPM, cursor position and window reports). A
// kitty graphics reply is the kitty graphics protocol document's ESC _ G i=ID;OK ESC \.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/common/ibm_keys.h"

// The replies, one kind for each query of the start-up probe. A colour is as the terminal
// wrote it, e.g. "rgb:ffff/0000/0000"; sizes in pixels as it gave them, 0 to 99999.

// Reply to an OSC 4 query: palette entry `index` is `colour`.
struct PaletteColourReply {
  int index = 0;
  std::string colour;
  bool operator==(const PaletteColourReply&) const = default;
};

// Reply to the OSC 11 query: the default background is `colour`.
struct BackgroundColourReply {
  std::string colour;
  bool operator==(const BackgroundColourReply&) const = default;
};

// Reply to the mode 2026 query.
struct SynchronizedOutputReply {
  bool supported = false;
  bool operator==(const SynchronizedOutputReply&) const = default;
};

// Reply to the primary device attributes query: `sixel` when the terminal draws sixel images
// (4 among the attributes of a VT220 or later).
struct DeviceAttributesReply {
  bool sixel = false;
  bool operator==(const DeviceAttributesReply&) const = default;
};

// Reply to a kitty graphics command about image `image` (its i=): `ok` when the message is OK.
struct KittyGraphicsReply {
  int image = 0;
  bool ok = false;
  bool operator==(const KittyGraphicsReply&) const = default;
};

// Reply to CSI 16 t: a character cell is `width` x `height` pixels.
struct CellSizeReply {
  int width = 0, height = 0;
  bool operator==(const CellSizeReply&) const = default;
};

// Reply to CSI 14 t: the text area is `width` x `height` pixels.
struct TextAreaSizeReply {
  int width = 0, height = 0;
  bool operator==(const TextAreaSizeReply&) const = default;
};

// A key, or a reply.
using TerminalInput =
    std::variant<BiosKeystroke, PaletteColourReply, BackgroundColourReply, SynchronizedOutputReply,
                 DeviceAttributesReply, KittyGraphicsReply, CellSizeReply, TextAreaSizeReply>;

class KeyDecoder {
 public:
  // Where the decoder is: between keys, or inside a character or sequence.
  enum class State {
    kGround,
    kCharacter,         // a UTF-8 character
    kEscape,            // after ESC
    kControlSequence,   // ESC [
    kSs3,               // ESC O
    kLinuxFunctionKey,  // ESC [ [
    kOsc,               // ESC ]
    kOscEscape,         // an ESC inside it
    kOtherString,       // ESC P, ESC _
    kOtherStringEscape,
  };

  // Decodes `bytes` after whatever an earlier call left unfinished. A sequence cut off at the
  // end is finished by the next call.
  void Feed(std::string_view bytes, std::vector<TerminalInput>& out);
  // True while a character or sequence is unfinished.
  bool Pending() const { return state_ != State::kGround; }
  // No more bytes came in time: a lone ESC is the Esc key, ESC and one character is Alt with
  // that key, anything else unfinished is dropped.
  void Expire(std::vector<TerminalInput>& out);

 private:
  // Longer sequences are no key and no reply of ours; they are dropped. Only this much of a
  // sequence is kept.
  static constexpr size_t kMaxControlSequence = 64;
  static constexpr size_t kMaxStringSequence = 512;

  void Step(uint8_t byte, std::vector<TerminalInput>& out);
  void StepCharacter(uint8_t byte, std::vector<TerminalInput>& out);
  void StepEscape(uint8_t byte, std::vector<TerminalInput>& out);
  void StepControlSequence(uint8_t byte, std::vector<TerminalInput>& out);
  void EndString(std::vector<TerminalInput>& out);
  void Start(State state);
  void Keep(uint8_t byte, size_t limit);

  State state_ = State::kGround;
  std::string body_;      // the sequence's bytes after its introducer, up to the limit
  bool dropped_ = false;  // past the limit or malformed: dropped when it ends
  char introducer_ = 0;   // kOtherString: P or _
};
