#include "jam/rle.h"

namespace quarvel::rle {

namespace {

constexpr std::size_t kMaxRun = 127;

inline std::uint8_t* putWords(std::uint8_t* out, const std::uint16_t* w, std::size_t m) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, w, 2 * m);
    return out + 2 * m;
  } else {
    for (std::size_t k = 0; k < m; ++k) {
      *out++ = static_cast<std::uint8_t>(w[k]);
      *out++ = static_cast<std::uint8_t>(w[k] >> 8);
    }
    return out;
  }
}

// Length of the run of words equal to w[i], at most `limit` (an index past i).
inline std::size_t equalRunEnd(const std::uint16_t* w, std::size_t i, std::size_t limit) {
  const std::uint16_t v = w[i];
  std::size_t j = i + 1;
  while (j < limit && w[j] == v) ++j;
  return j;
}

// First index k in (i, limit) where w[k] == w[k + 1] with k + 1 < count, else limit.
inline std::size_t pairStart(const std::uint16_t* w, std::size_t i, std::size_t limit,
                             std::size_t count) {
  std::size_t k = i + 1;
  // Within this bound w[k + 1] always exists.
  const std::size_t safe = std::min(limit, count - 1);
  // Compare four neighbour pairs at a time; most literals run to their full length.
  while (k + 4 <= safe) {
    std::uint64_t a, b;
    std::memcpy(&a, w + k, 8);
    std::memcpy(&b, w + k + 1, 8);
    const std::uint64_t x = a ^ b;
    // A zero 16-bit lane marks an equal pair.
    const std::uint64_t zeroLanes = (x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull;
    if (zeroLanes) break;
    k += 4;
  }
  while (k < safe && w[k] != w[k + 1]) ++k;
  return k < safe ? k : limit;
}

}  // namespace

void encode(std::span<const std::uint16_t> words, std::vector<std::uint8_t>& out) {
  const std::size_t count = words.size();
  if (count == 0) return;
  const std::uint16_t* w = words.data();
  // Two bytes a word plus one control byte per run; a run holds at least one word.
  const std::size_t base = out.size();
  out.resize(base + 3 * count);
  std::uint8_t* p = out.data() + base;

  std::size_t i = 0;
  while (i < count) {
    const std::size_t limit = std::min(count, i + kMaxRun);
    const std::size_t runEnd = equalRunEnd(w, i, limit);
    if (runEnd - i >= 2) {
      *p++ = static_cast<std::uint8_t>(runEnd - i);
      *p++ = static_cast<std::uint8_t>(w[i]);
      *p++ = static_cast<std::uint8_t>(w[i] >> 8);
      i = runEnd;
      continue;
    }
    const std::size_t end = pairStart(w, i, limit, count);
    const std::size_t m = end - i;
    *p++ = static_cast<std::uint8_t>(0x80 + m);
    p = putWords(p, w + i, m);
    i = end;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace quarvel::rle
