#include "jam/rle.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarvel::rle {

namespace {

constexpr std::size_t kMaxRun = 127;

// Both the encoder and the decoder move words eight at a time (16 bytes): with SSE2 where the
// target has it (every x86-64), with two 8-byte moves elsewhere.
#if defined(__SSE2__)
using Block = __m128i;
inline Block load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store16(void* p, Block b) { _mm_storeu_si128(static_cast<__m128i*>(p), b); }
inline Block broadcast(std::uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
// Bit k set when 16-bit lane k of a equals lane k of b.
inline unsigned equalLanes(Block a, Block b) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, b), _mm_setzero_si128())));
}
#else
struct Block {
  std::uint64_t lo, hi;
};
inline Block load16(const void* p) {
  Block b;
  std::memcpy(&b, p, 16);
  return b;
}
inline void store16(void* p, Block b) { std::memcpy(p, &b, 16); }
inline Block broadcast(std::uint16_t v) {
  const std::uint64_t x = v * 0x0001000100010001ull;
  return {x, x};
}
inline unsigned equalLanes(Block a, Block b) {
  std::uint16_t x[8], y[8];
  std::memcpy(x, &a, 16);
  std::memcpy(y, &b, 16);
  unsigned mask = 0;
  for (unsigned k = 0; k < 8; ++k) mask |= static_cast<unsigned>(x[k] == y[k]) << k;
  return mask;
}
#endif

// Runs and literals are searched word by word over their first eight words, where most of
// them end: branches on single words are predicted far better than a position computed from
// a block (which would make every run wait for the one before). Further on, blocks of eight
// words are compared at once. Drawn patterns often end a run on a block's first word, so
// that word is still tested alone; any other end is taken from the block's lane mask, as a
// word-by-word search there mispredicts its exit on noisy pictures. The word-by-word part is
// unrolled.
constexpr std::size_t kNear = 8;
#if defined(__GNUC__)
#define QUARVEL_UNROLL_NEAR _Pragma("GCC unroll 8")
#else
#define QUARVEL_UNROLL_NEAR
#endif

// The end of the run of words equal to w[i], at most limit (<= count).
inline std::size_t runEnd(const std::uint16_t* w, std::size_t i, std::size_t limit, std::size_t count) {
  const std::uint16_t v = w[i];
  if (i + kNear > limit) {
    std::size_t j = i + 1;
    while (j < limit && w[j] == v) ++j;
    return j;
  }
  QUARVEL_UNROLL_NEAR
  for (std::size_t t = 1; t < kNear; ++t)
    if (w[i + t] != v) return i + t;
  std::size_t j = i + kNear;
  const Block block = broadcast(v);
  while (j < limit && j + 8 <= count) {
    if (w[j] != v) return j;
    const unsigned other = ~equalLanes(load16(w + j), block) & 0xFFu;
    if (other != 0) return std::min(limit, j + static_cast<std::size_t>(std::countr_zero(other)));
    j += 8;
  }
  while (j < limit && w[j] == v) ++j;
  return std::min(j, limit);
}

// The first index k in (i, limit) that starts a pair of equal words (w[k] == w[k + 1],
// k + 1 < count), or limit when there is none. limit <= count.
inline std::size_t literalEnd(const std::uint16_t* w, std::size_t i, std::size_t limit, std::size_t count) {
  const std::size_t last = std::min(limit, count - 1);  // below it, w[k + 1] exists
  if (i + kNear > last) {
    std::size_t k = i + 1;
    while (k < last && w[k] != w[k + 1]) ++k;
    return k < last ? k : limit;
  }
  QUARVEL_UNROLL_NEAR
  for (std::size_t t = 1; t < kNear; ++t)
    if (w[i + t] == w[i + t + 1]) return i + t;
  std::size_t k = i + kNear;
  while (k < last && k + 9 <= count) {
    if (w[k] == w[k + 1]) return k;
    const unsigned pairs = equalLanes(load16(w + k), load16(w + k + 1));
    if (pairs != 0) {
      const std::size_t e = k + static_cast<std::size_t>(std::countr_zero(pairs));
      return e < last ? e : limit;
    }
    k += 8;
  }
  while (k < last && w[k] != w[k + 1]) ++k;
  return k < last ? k : limit;
}

inline void putWord(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

// Writes m words; may write up to 14 bytes past them. Moves whole blocks when `room` (a
// multiple of eight words that may be read from w) covers them.
inline std::uint8_t* putWords(std::uint8_t* out, const std::uint16_t* w, std::size_t m, std::size_t room) {
  if constexpr (std::endian::native == std::endian::little) {
    if (m <= room) {
      for (std::size_t k = 0; k < m; k += 8) store16(out + 2 * k, load16(w + k));
      return out + 2 * m;
    }
    std::memcpy(out, w, 2 * m);
    return out + 2 * m;
  } else {
    for (std::size_t k = 0; k < m; ++k) putWord(out + 2 * k, w[k]);
    return out + 2 * m;
  }
}

}  // namespace

namespace detail {

std::size_t decodeRunsFast(const std::uint8_t*& inRef, const std::uint8_t* inEnd, std::uint8_t* out,
                           std::size_t n, std::size_t nLast) {
  // Moving a literal in blocks reads up to this many bytes from its control byte on.
  constexpr std::ptrdiff_t kLiteralReach = 1 + 272;
  const std::uint8_t* in = inRef;
  std::uint8_t* o = out + 2 * n;
  std::uint8_t* const oLast = out + 2 * nLast;
  // Most runs are short: one 16-byte move covers them, and only longer ones loop.
  while (o <= oLast && inEnd - in >= 3) {
    const unsigned c = *in;
    if (c > 0x80) {
      const std::uint8_t* s = in + 1;
      const std::size_t len = 2 * c - 0x100;
      if (inEnd - in >= kLiteralReach) {
        store16(o, load16(s));
        if (len > 16) {
          for (std::size_t k = 16; k < len; k += 32) {
            store16(o + k, load16(s + k));
            store16(o + k + 16, load16(s + k + 16));
          }
        }
      } else {
        // Near the end of the bytes at hand: exact moves, and a literal cut short is left
        // to the caller.
        if (len > static_cast<std::size_t>(inEnd - s)) break;
        std::memcpy(o, s, len);
      }
      in = s + len;
      o += len;
    } else {
      std::uint16_t v;
      std::memcpy(&v, in + 1, 2);  // file byte order in, file byte order out
      const Block pattern = broadcast(v);
      const std::size_t len = 2 * c;
      in += 3;
      store16(o, pattern);
      if (len > 16) {
        for (std::size_t k = 16; k < len; k += 32) {
          store16(o + k, pattern);
          store16(o + k + 16, pattern);
        }
      }
      o += len;
    }
  }
  inRef = in;
  return static_cast<std::size_t>(o - out) / 2;
}

}  // namespace detail

void encode(std::span<const std::uint16_t> words, std::vector<std::uint8_t>& out) {
  const std::size_t count = words.size();
  if (count == 0) return;
  const std::uint16_t* w = words.data();
  // Room is made as the code grows, a block at a time, always enough for the longest run or
  // literal and the overwrite of a block: making room for the worst case at once would zero
  // twice the bytes most pictures code to.
  constexpr std::size_t kTokenRoom = 1 + 2 * kMaxRun + 16;
  constexpr std::size_t kGrowth = std::size_t{64} << 10;
  const std::size_t worst = 2 * count + count / kMaxRun + 2 + 16;
  std::size_t pos = out.size();
  out.resize(pos + std::min(worst, kGrowth));
  std::uint8_t* p = out.data() + pos;
  std::uint8_t* end = out.data() + out.size();

  std::size_t i = 0;
  while (i < count) {
    if (static_cast<std::size_t>(end - p) < kTokenRoom) {
      pos = static_cast<std::size_t>(p - out.data());
      out.resize(out.size() + kGrowth);
      p = out.data() + pos;
      end = out.data() + out.size();
    }
    const std::size_t limit = std::min(count, i + kMaxRun);
    const std::size_t r = runEnd(w, i, limit, count) - i;
    if (r >= 2) {
      p[0] = static_cast<std::uint8_t>(r);
      putWord(p + 1, w[i]);
      p += 3;
      i += r;
    } else {
      const std::size_t m = literalEnd(w, i, limit, count) - i;
      *p++ = static_cast<std::uint8_t>(0x80 + m);
      // Whole blocks may be read while they end within the words.
      p = putWords(p, w + i, m, (count - i) & ~std::size_t{7});
      i += m;
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace quarvel::rle
