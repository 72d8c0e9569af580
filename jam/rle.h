// The run-length code of hardware JAM files. The stream is a series of runs, each led by one
// control byte c: 0x81-0xFF a literal of c-0x80 words, 0x01-0x80 one word repeated c times,
// 0x00 one word that is read and dropped. Words are little-endian.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace quarvel::rle {

struct DecodeResult {
  std::size_t produced = 0;  // words stored, at most the number wanted
  bool complete = false;     // false when the stream ended before enough words were produced
};

// A byte source over memory, with the same interface as InputFile.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool readByte(std::uint8_t& b) {
    if (pos_ == bytes_.size()) return false;
    b = bytes_[pos_++];
    return true;
  }
  std::size_t read(void* dst, std::size_t n) {
    n = std::min(n, bytes_.size() - pos_);
    if (n != 0) std::memcpy(dst, bytes_.data() + pos_, n);  // an empty span may have no data
    pos_ += n;
    return n;
  }
  std::size_t position() const { return pos_; }
  // The bytes that can be taken without another read, and taking them.
  std::span<const std::uint8_t> buffered() const { return bytes_.subspan(pos_); }
  void consume(std::size_t n) { pos_ += n; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

namespace detail {

// The fast path of decode works on whole runs in memory and moves 16 or 32 bytes at a time,
// so it writes past the end of a run: up to this many words from the start of a run.
constexpr std::size_t kFastRoomWords = 136;

// Decodes whole runs from in while their bytes lie before inEnd and the output position is
// at most nLast; returns the new output position and advances in. Up to kFastRoomWords words
// past the returned position may have been overwritten.
std::size_t decodeRunsFast(const std::uint8_t*& in, const std::uint8_t* inEnd, std::uint8_t* out,
                           std::size_t n, std::size_t nLast);

}  // namespace detail

// Decodes runs from src until words.size() words are produced. The buffer must be zeroed by
// the caller: on a stream that ends early, everything read so far stays (also the bytes of a
// literal cut short) and the rest keeps its zeros. A last run that reaches past the end is
// read whole and its surplus dropped. Words are stored in file byte order; call
// wordsToHostOrder afterwards.
template <class Source>
DecodeResult decode(Source& src, std::span<std::uint16_t> words) {
  const std::size_t wanted = words.size();
  auto* bytes = reinterpret_cast<std::uint8_t*>(words.data());
  std::size_t n = 0;
  while (n < wanted) {
    // Long stretches go through the fast path, as far as the source has its bytes at hand
    // and the buffer has room for over-writing.
    const std::span<const std::uint8_t> window = src.buffered();
    if (!window.empty() && wanted - n >= detail::kFastRoomWords) {
      const std::uint8_t* in = window.data();
      n = detail::decodeRunsFast(in, window.data() + window.size(), bytes, n, wanted - detail::kFastRoomWords);
      src.consume(static_cast<std::size_t>(in - window.data()));
      // Words past n that the fast path wrote ahead (a run of zero length writes too) must
      // read as zero again, in case the stream ends before they are decoded.
      if (in != window.data())
        std::fill(words.data() + n, words.data() + std::min(wanted, n + detail::kFastRoomWords), std::uint16_t{0});
    }

    // One run at a time, reading exactly what it needs.
    std::uint8_t c;
    if (!src.readByte(c)) return {n, false};
    if (c > 0x80) {
      const std::size_t m = c - 0x80u;
      const std::size_t keep = std::min(m, wanted - n);
      const std::size_t got = src.read(bytes + 2 * n, 2 * keep);
      if (got < 2 * keep) return {n + got / 2, false};
      if (keep < m) {
        // Surplus words of the last run: read and dropped.
        std::uint8_t drop[2 * 127];
        if (src.read(drop, 2 * (m - keep)) < 2 * (m - keep)) return {wanted, true};
      }
      n += keep;
    } else {
      std::uint8_t wb[2];
      if (src.read(wb, 2) < 2) return {n, false};
      std::uint16_t v;
      std::memcpy(&v, wb, 2);
      const std::size_t keep = std::min<std::size_t>(c, wanted - n);
      std::fill_n(words.data() + n, keep, v);
      n += keep;
    }
  }
  return {n, true};
}

// Words decoded in file byte order become host values (a no-op on little-endian machines).
inline void wordsToHostOrder(std::span<std::uint16_t> words) {
  if constexpr (std::endian::native == std::endian::big)
    for (auto& w : words) w = static_cast<std::uint16_t>((w >> 8) | (w << 8));
}

// Appends the encoding of words to out, exactly as the writer produces it: repeat runs of
// 2-127 equal words, literals of 1-127 words that stop before a pair of equal words.
void encode(std::span<const std::uint16_t> words, std::vector<std::uint8_t>& out);

inline std::vector<std::uint8_t> encode(std::span<const std::uint16_t> words) {
  std::vector<std::uint8_t> out;
  encode(words, out);
  return out;
}

}  // namespace quarvel::rle
