// The terminal key decoder on any bytes. It must hold only a bounded number of bytes however
// long the input, whatever it is; and, with ADINTRO_FUZZ_KEY_SPLITS, give the same keys and
// replies however the input is split into reads: at any one point, or byte by byte.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

// Bytes of heap the decoder may hold between reads: a few times its longest sequence, and
// room for twice the longest read, which a string may keep the capacity of.
constexpr size_t kHeldBound = 4096;
constexpr size_t kMaxRead = 1024;
// Feeding this many bytes shows whether anything piles up beyond that.
constexpr size_t kStreamBytes = 8 * 1024;

[[noreturn]] void Fail(const char* what, size_t at) {
  std::fprintf(stderr, "key decoder: %s (at byte %zu)\n", what, at);
  std::abort();
}

// Feeds `first`, then `then` over and over, checking the heap the decoder holds after each.
void CheckHeldBytes(std::string_view first, std::string_view then) {
  const size_t before = __sanitizer_get_current_allocated_bytes();
  KeyDecoder decoder;
  size_t fed = 0;
  for (std::string_view read = first; fed < kStreamBytes; read = then) {
    {
      std::vector<TerminalInput> out;
      decoder.Feed(read, out);
    }
    fed += read.size();
    if (__sanitizer_get_current_allocated_bytes() > before + kHeldBound + 2 * kMaxRead) {
      Fail("holds more than the bound", fed);
    }
  }
}

#ifdef ADINTRO_FUZZ_KEY_SPLITS
// The split check costs the square of the input's length.
constexpr size_t kMaxSplitInput = 512;

std::vector<TerminalInput> Decode(std::string_view input, const std::vector<size_t>& splits) {
  KeyDecoder decoder;
  std::vector<TerminalInput> out;
  size_t start = 0;
  for (const size_t split : splits) {
    decoder.Feed(input.substr(start, split - start), out);
    start = split;
  }
  decoder.Feed(input.substr(start), out);
  decoder.Expire(out);
  return out;
}

void CheckSplits(std::string_view input) {
  const std::vector<TerminalInput> whole = Decode(input, {});
  std::vector<size_t> every;
  for (size_t at = 1; at < input.size(); ++at) {
    if (Decode(input, {at}) != whole) Fail("a split changes what comes out", at);
    every.push_back(at);
  }
  if (Decode(input, every) != whole) Fail("reading byte by byte changes what comes out", 0);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty()) {
    // The input over and over; and the input, then its last byte over and over, which
    // draws out whatever sequence the input leaves open.
    const std::string_view read = input.substr(0, kMaxRead);
    CheckHeldBytes(read, read);
    CheckHeldBytes(read, std::string(256, read.back()));
  }
#ifdef ADINTRO_FUZZ_KEY_SPLITS
  if (input.size() <= kMaxSplitInput) CheckSplits(input);
#endif
  return 0;
}
