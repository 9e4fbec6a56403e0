#include "host/window/row_painter.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ADINTRO_PAINT_SHUFFLES 1
#endif

#include "pc/machine.h"

namespace {

static_assert(pc::kScreenWidth == kPaintBlocksPerRow * kPaintBlock);

// Of pixels x .. x + n - 1, of colours `c`, those where bit i of `which` is set, on every
// surface line of the row.
void PutPixels(const PaintTarget& t, int x, const uint32_t* c, int n, uint32_t which) {
  uint8_t* line = t.line;
  for (int l = 0; l < t.scale; ++l, line += t.pitch) {
    uint32_t* out = reinterpret_cast<uint32_t*>(line) + size_t(x) * size_t(t.scale);
    for (int i = 0; i < n; ++i, out += t.scale) {
      if (which >> i & 1) std::fill_n(out, t.scale, c[i]);
    }
  }
}

#ifdef ADINTRO_PAINT_SHUFFLES

// Stores a 64-byte line of the surface: past the cache when the surface's lines start on 64
// bytes (the display reads them next, not this program), else as usual.
__attribute__((target("ssse3"))) void PutLine(__m128i* out, bool stream, __m128i a, __m128i b,
                                              __m128i c, __m128i d) {
  const __m128i parts[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    if (stream) {
      _mm_stream_si128(out + i, parts[i]);
    } else {
      _mm_storeu_si128(out + i, parts[i]);
    }
  }
}

// The block at pixel x, its indices `v` (0 to 15 each) turned into surface pixels. At scale
// 1 the block is one line of the surface, at scale 2 each half is one line on each of the two
// surface lines; such lines are written whole where any of their pixels is in `which` (the
// others get the colour they had). Other scales, and a block cut by the surface's edge, get
// the pixels in `which` alone.
__attribute__((target("ssse3"))) void PutBlock(const PaintTarget& t, int x, __m128i v,
                                               const FrameColours& colours, uint32_t which,
                                               bool stream) {
  const auto table = [&](int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.bytes[size_t(k)].data()));
  };
  const __m128i b0 = _mm_shuffle_epi8(table(0), v), b1 = _mm_shuffle_epi8(table(1), v);
  const __m128i b2 = _mm_shuffle_epi8(table(2), v), b3 = _mm_shuffle_epi8(table(3), v);
  const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
  const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
  const __m128i p[4] = {_mm_unpacklo_epi16(low01, low23), _mm_unpackhi_epi16(low01, low23),
                        _mm_unpacklo_epi16(high01, high23), _mm_unpackhi_epi16(high01, high23)};
  const bool whole = x + kPaintBlock <= t.columns;
  __m128i* out = reinterpret_cast<__m128i*>(t.line + size_t(x) * size_t(t.scale) * 4);
  if (whole && t.scale == 1) {
    PutLine(out, stream, p[0], p[1], p[2], p[3]);
  } else if (whole && t.scale == 2) {
    __m128i* below = reinterpret_cast<__m128i*>(reinterpret_cast<uint8_t*>(out) + t.pitch);
    for (int half = 0; half < 2; ++half) {
      if (!(which >> (8 * half) & 0xFF)) continue;
      const __m128i first = p[2 * half], second = p[2 * half + 1];
      const __m128i a = _mm_unpacklo_epi32(first, first), b = _mm_unpackhi_epi32(first, first);
      const __m128i c = _mm_unpacklo_epi32(second, second);
      const __m128i d = _mm_unpackhi_epi32(second, second);
      PutLine(out + 4 * half, stream, a, b, c, d);
      PutLine(below + 4 * half, stream, a, b, c, d);
    }
  } else {
    uint32_t c[kPaintBlock];
    for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(c) + i, p[i]);
    PutPixels(t, x, c, std::min(kPaintBlock, t.columns - x), which);
  }
}

// Bit i set when some byte of `v` is i.
__attribute__((target("ssse3"))) uint16_t BlockIndices(__m128i v) {
  const __m128i low_bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i high_bits = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128);
  __m128i seen = _mm_unpacklo_epi8(_mm_shuffle_epi8(low_bits, v), _mm_shuffle_epi8(high_bits, v));
  seen = _mm_or_si128(
      seen, _mm_unpackhi_epi8(_mm_shuffle_epi8(low_bits, v), _mm_shuffle_epi8(high_bits, v)));
  seen = _mm_or_si128(seen, _mm_srli_si128(seen, 8));
  seen = _mm_or_si128(seen, _mm_srli_si128(seen, 4));
  seen = _mm_or_si128(seen, _mm_srli_si128(seen, 2));
  return uint16_t(_mm_cvtsi128_si32(seen));
}

__attribute__((target("ssse3"))) RowPaint PaintRowWide(const uint8_t* row, bool may_differ,
                                                       const ShownRow& shown,
                                                       const FrameColours& colours,
                                                       const PaintTarget& t) {
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i changed_table =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.changed_mask.data()));
  const bool stream = ((reinterpret_cast<uintptr_t>(t.line) | uintptr_t(t.pitch)) & 63) == 0;
  // The rows are painted from the top down: what the next one shows is fetched meanwhile
  // (as a hint, which no address makes fault).
  const auto fetch = [](const void* row, size_t offset) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(row) + offset),
                 _MM_HINT_T0);
  };
  for (size_t at = 0; at < size_t(pc::kScreenWidth); at += 64) {
    fetch(shown.indices, pc::kScreenWidth + at);
  }
  fetch(shown.block_indices, kPaintBlocksPerRow * 2);
  fetch(shown.block_indices, kPaintBlocksPerRow * 2 + 64);
  RowPaint result;
  for (int b = 0; b < kPaintBlocksPerRow; ++b) {
    uint16_t& block = shown.block_indices[b];
    if (!may_differ && !(block & colours.changed)) {
      result.indices |= block;
      continue;
    }
    const int x = b * kPaintBlock;
    __m128i* before_at = reinterpret_cast<__m128i*>(shown.indices + x);
    // Where the row is known to show what it showed, its indices are read from `shown` alone.
    const __m128i before = _mm_loadu_si128(before_at);
    const __m128i v =
        may_differ
            ? _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), low_nibble)
            : before;
    const __m128i same_index = _mm_cmpeq_epi8(v, before);
    if (_mm_movemask_epi8(same_index) != 0xFFFF) {
      _mm_storeu_si128(before_at, v);
      block = BlockIndices(v);
    }
    result.indices |= block;
    const __m128i same = _mm_andnot_si128(_mm_shuffle_epi8(changed_table, v), same_index);
    uint32_t which = uint32_t(~_mm_movemask_epi8(same)) & 0xFFFF;
    if (x + kPaintBlock > t.columns) which &= x >= t.columns ? 0 : (1u << (t.columns - x)) - 1;
    if (which == 0) continue;
    PutBlock(t, x, v, colours, which, stream);
    result.painted = true;
  }
  // The lines written past the cache reach memory before the display is told to read them.
  if (stream && result.painted) _mm_sfence();
  return result;
}

bool HasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

#endif

}  // namespace

FrameColours::FrameColours(const std::array<uint32_t, 16>& p, uint16_t c) : pixels(p), changed(c) {
  for (size_t i = 0; i < 16; ++i) {
    for (size_t k = 0; k < 4; ++k) bytes[k][i] = uint8_t(pixels[i] >> (8 * k));
    changed_mask[i] = (changed >> i & 1) ? 0xFF : 0;
  }
}

RowPaint PaintRowPlain(const uint8_t* row, bool may_differ, const ShownRow& shown,
                       const FrameColours& colours, const PaintTarget& t) {
  RowPaint result;
  for (int b = 0; b < kPaintBlocksPerRow; ++b) {
    uint16_t& block = shown.block_indices[b];
    if (may_differ || (block & colours.changed)) {
      block = 0;
      for (int x = b * kPaintBlock; x < (b + 1) * kPaintBlock; ++x) {
        const uint8_t index = row[x] & 0x0F;
        block |= uint16_t(1u << index);
        if ((index != shown.indices[x] || (colours.changed >> index & 1)) && x < t.columns) {
          PutPixels(t, x, &colours.pixels[index], 1, 1);
          result.painted = true;
        }
        shown.indices[x] = index;
      }
    }
    result.indices |= block;
  }
  return result;
}

RowPaint PaintRow(const uint8_t* row, bool may_differ, const ShownRow& shown,
                  const FrameColours& colours, const PaintTarget& target) {
#ifdef ADINTRO_PAINT_SHUFFLES
  if (HasShuffles()) return PaintRowWide(row, may_differ, shown, colours, target);
#endif
  return PaintRowPlain(row, may_differ, shown, colours, target);
}

bool PaintRowIsWide() {
#ifdef ADINTRO_PAINT_SHUFFLES
  return HasShuffles();
#else
  return false;
#endif
}
