// What a terminal sends, as BIOS keystrokes: characters (ASCII and UTF-8) become their CP437
// codes, the escape sequences of cursor, editing and function keys (CSI and SS3 forms, with
// modifiers) become character 0 and an IBM scan code, ESC and a key is Alt with that key.
// The terminal's replies to the host's own queries come out as replies, never as keys.
// Malformed, unknown and overlong sequences are dropped without holding up what follows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/common/ibm_keys.h"

struct TerminalInput {
  enum class Kind {
    kKey,                 // `key`
    kPaletteColour,       // reply to an OSC 4 query: palette entry `index` is `colour`
    kSynchronizedOutput,  // reply to the mode 2026 query: `supported`
    kDeviceAttributes,    // reply to the primary device attributes query
  };
  Kind kind = Kind::kKey;
  BiosKeystroke key;
  int index = 0;
  std::string colour;  // as the terminal wrote it, e.g. "rgb:ffff/0000/0000"
  bool supported = false;
  bool operator==(const TerminalInput&) const = default;
};

class KeyDecoder {
 public:
  // An overlong sequence whose rest is being dropped.
  enum class Skip { kNone, kControlSequence, kString };

  // Decodes `bytes` after whatever an earlier call left unfinished. A sequence cut off at the
  // end is kept for the next call.
  void Feed(std::string_view bytes, std::vector<TerminalInput>& out);
  // True while kept bytes wait for the rest of a sequence, or the rest of an overlong one is
  // being dropped.
  bool Pending() const { return !pending_.empty() || skip_ != Skip::kNone; }
  // No more bytes came in time: a lone ESC is the Esc key, ESC and one character is Alt with
  // that key, anything else kept is dropped, and dropping ends.
  void Expire(std::vector<TerminalInput>& out);

 private:
  std::string pending_;
  Skip skip_ = Skip::kNone;
};
