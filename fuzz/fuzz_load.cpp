// Fuzzes the JAM loader with whole files. Every input must either be refused (false or a
// raised JamLoadError) or give a complete document that holds what a plain byte-by-byte
// decoding of the file gives, and that saves and loads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "jam/hwjam.h"

namespace {

class CountingReporter : public quarvel::ErrorReporter {
 public:
  void showError(const std::string&) override { ++count; }
  int count = 0;
};

void check(bool condition) {
  if (!condition) std::abort();
}

// The decoded bytes of a file with valid counts, decoded plainly one byte at a time as the
// control table says; cut tells whether the stream ended before every word was produced.
std::vector<std::uint8_t> decodePlainly(const std::uint8_t* data, std::size_t size, std::size_t words, bool& cut) {
  std::vector<std::uint8_t> out(2 * words, 0);
  std::size_t pos = 8, n = 0;
  cut = false;
  while (n < words) {
    if (pos >= size) {
      cut = true;
      break;
    }
    const unsigned c = data[pos++];
    if (c > 0x80) {
      for (unsigned k = 0; k < c - 0x80; ++k, ++n) {
        for (int half = 0; half < 2; ++half, ++pos) {
          if (pos >= size) {
            // Missing surplus words of a last run do not count as a cut.
            cut = n < words;
            return out;
          }
          if (n < words) out[2 * n + half] = data[pos];
        }
      }
    } else {
      if (pos + 2 > size) {
        cut = true;
        break;
      }
      for (unsigned k = 0; k < c && n < words; ++k, ++n) {
        out[2 * n] = data[pos];
        out[2 * n + 1] = data[pos + 1];
      }
      pos += 2;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarvel::THWJAM;
  // Large counts take the same paths as small ones (the decoder's paths differ only within a
  // few hundred words of the ends) at many times the cost: up to 17 million words, each
  // through instrumented comparisons. The unit tests check the counts' limits.
  if (size >= 8) {
    const auto textures = static_cast<std::int16_t>(data[4] | (data[5] << 8));
    const auto rows = static_cast<std::int16_t>(data[6] | (data[7] << 8));
    if (textures * 16 + rows * 256 > 1 << 16) return 0;
  }
  CountingReporter reporter;
  THWJAM jam(reporter);
  bool loaded;
  try {
    loaded = jam.LoadFromBytes(std::span<const std::uint8_t>(data, size));
  } catch (const quarvel::JamLoadError&) {
    return 0;
  }
  // A refusal is always explained.
  check(loaded || reporter.count == 1);
  if (!loaded) return 0;

  check(jam.TextureCount >= 0 && jam.CanvasHeight >= 0);
  check(jam.Headers.size() == static_cast<std::size_t>(jam.TextureCount));
  check(jam.Canvas && jam.Canvas->width() == quarvel::kCanvasWidth && jam.Canvas->height() == jam.CanvasHeight);

  // The document holds what the plain decoding gives, and says so when the stream was cut.
  const std::size_t headerWords = jam.Headers.size() * 16;
  bool cut;
  const std::vector<std::uint8_t> expected =
      decodePlainly(data, size, headerWords + static_cast<std::size_t>(jam.CanvasHeight) * 256, cut);
  check(reporter.count == (cut ? 1 : 0));
  for (std::size_t i = 0; i < jam.Headers.size(); ++i)
    check(jam.Headers[i] == quarvel::THWJAM_HEADER::fromBytes(expected.data() + 32 * i));
  for (int y = 0; y < jam.CanvasHeight; ++y)
    for (int x = 0; x < quarvel::kCanvasWidth; ++x) {
      const std::size_t at = 2 * (headerWords + static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x));
      const auto word = static_cast<std::uint16_t>(expected[at] | (expected[at + 1] << 8));
      check(jam.Canvas->pixel(x, y) == quarvel::Word565ToColor(word));
    }

  // What the document saves loads back silently as the same document, and saves the same.
  const std::vector<std::uint8_t> file = jam.encodeFile();
  CountingReporter quiet;
  THWJAM again(quiet);
  check(again.LoadFromBytes(file));
  check(quiet.count == 0);
  check(again.TextureCount == jam.TextureCount && again.CanvasHeight == jam.CanvasHeight);
  check(again.Headers == jam.Headers);
  check(*again.Canvas == *jam.Canvas);
  check(again.encodeFile() == file);
  return 0;
}
