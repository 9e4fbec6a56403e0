// Display primitives: the two mode switches, a colour register write, the retrace wait, a dot
// and teletype text. Each is one BIOS call or a few port accesses; none checks its arguments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A length-prefixed string: byte 0 holds the length, bytes 1 to length the CP437 characters.
template <size_t N>
using LengthPrefixedString = std::array<uint8_t, N>;

// Makes a length-prefixed string from a literal of up to 255 characters.
template <size_t N>
constexpr LengthPrefixedString<N> MakeLengthPrefixed(const char (&text)[N]) {
  static_assert(N - 1 <= 255, "a length-prefixed string holds at most 255 characters");
  LengthPrefixedString<N> s{};
  s[0] = uint8_t(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) s[i + 1] = uint8_t(text[i]);
  return s;
}

void SetGraphicsMode();
void SetTextMode();
void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void WaitRetrace();
void PutDot(uint16_t x, uint16_t y, uint8_t colour);
// `text` points at the length byte of a length-prefixed string.
void WriteTeletype(const uint8_t* text, uint8_t colour);
