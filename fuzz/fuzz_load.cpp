// Fuzzes the JAM loader with whole files, given as bytes and read from a file. Every input must
// either be refused (false or a raised JamLoadError) or give a complete document that holds
// what a plain byte-by-byte decoding of the file gives, and that saves and loads back
// unchanged; reading the same bytes from a file must give the same outcome in every detail.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "jam/hwjam.h"

namespace {

class CollectingReporter : public quarvel::ErrorReporter {
 public:
  void showError(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

void check(bool condition) {
  if (!condition) std::abort();
}

// Inputs may declare up to 17 million words; beyond this many a run only repeats the same
// paths (the decoder's paths differ only within a few hundred words of the ends) at a cost
// that grows with the count. The unit tests check the counts' limits.
constexpr int kMaxDeclaredWords = 1 << 12;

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

// True when the 24-bit canvas holds the 5-6-5 pixel words (little-endian bytes) as colours.
bool canvasHolds(const quarvel::Bitmap& canvas, const std::uint8_t* words) {
  for (int y = 0; y < canvas.height(); ++y) {
    const std::uint8_t* row = canvas.scanLine(y);
    for (int x = 0; x < canvas.width(); ++x, words += 2) {
      const quarvel::Color c = quarvel::Word565ToColor(static_cast<std::uint16_t>(words[0] | (words[1] << 8)));
      // Bytes blue, green, red; colour values red in the low byte.
      if (row[3 * x] != ((c >> 16) & 0xFF) || row[3 * x + 1] != ((c >> 8) & 0xFF) || row[3 * x + 2] != (c & 0xFF))
        return false;
    }
  }
  return true;
}

// One scratch file for the file reader: an anonymous file in memory, so that nothing is left
// behind, even by a crash, and no file system work slows the runs. It is reached through the
// descriptor's name in /proc.
class ScratchFile {
 public:
  ScratchFile() : fd_(::memfd_create("fuzz-load", 0)) {
    check(fd_ >= 0);
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string& holding(const std::uint8_t* data, std::size_t size) {
    check(size == 0 || ::pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size));
    check(::ftruncate(fd_, static_cast<off_t>(size)) == 0);
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

// What one load gave: its result or the message it raised, its reports and the document.
struct Outcome {
  CollectingReporter reporter;
  quarvel::THWJAM jam{reporter};
  bool loaded = false;
  std::optional<std::string> raised;
};

template <class Load>
void load(Outcome& o, Load&& how) {
  try {
    o.loaded = how(o.jam);
  } catch (const quarvel::JamLoadError& e) {
    o.raised = e.what();
  }
}

bool sameDocument(const quarvel::THWJAM& a, const quarvel::THWJAM& b) {
  return a.TextureCount == b.TextureCount && a.CanvasHeight == b.CanvasHeight && a.Headers == b.Headers &&
         (a.Canvas == nullptr) == (b.Canvas == nullptr) && (!a.Canvas || *a.Canvas == *b.Canvas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quarvel::THWJAM;
  if (size >= 8) {
    const auto textures = static_cast<std::int16_t>(data[4] | (data[5] << 8));
    const auto rows = static_cast<std::int16_t>(data[6] | (data[7] << 8));
    if (textures * 16 + rows * 256 > kMaxDeclaredWords) return 0;
  }
  Outcome bytes;
  load(bytes, [&](THWJAM& jam) { return jam.LoadFromBytes(std::span<const std::uint8_t>(data, size)); });

  // The file reader gives the same outcome, message for message.
  static ScratchFile scratch;
  const std::string& path = scratch.holding(data, size);
  Outcome file;
  load(file, [&](THWJAM& jam) { return jam.LoadFromFile(path); });
  check(file.loaded == bytes.loaded && file.raised == bytes.raised);
  check(file.reporter.messages == bytes.reporter.messages);
  if (bytes.raised) return 0;
  check(sameDocument(file.jam, bytes.jam));

  // A refusal is always explained.
  THWJAM& jam = bytes.jam;
  const std::size_t reports = bytes.reporter.messages.size();
  check(bytes.loaded || reports == 1);
  if (!bytes.loaded) return 0;

  check(jam.TextureCount >= 0 && jam.CanvasHeight >= 0);
  check(jam.Headers.size() == static_cast<std::size_t>(jam.TextureCount));
  check(jam.Canvas && jam.Canvas->width() == quarvel::kCanvasWidth && jam.Canvas->height() == jam.CanvasHeight);

  // The document holds what the plain decoding gives, and says so when the stream was cut.
  const std::size_t headerWords = jam.Headers.size() * 16;
  bool cut;
  const std::vector<std::uint8_t> expected =
      decodePlainly(data, size, headerWords + static_cast<std::size_t>(jam.CanvasHeight) * 256, cut);
  check(reports == (cut ? 1u : 0u));
  for (std::size_t i = 0; i < jam.Headers.size(); ++i)
    check(jam.Headers[i] == quarvel::THWJAM_HEADER::fromBytes(expected.data() + 32 * i));
  check(canvasHolds(*jam.Canvas, expected.data() + 2 * headerWords));

  // What the document saves loads back silently as the same document, and saves the same.
  const std::vector<std::uint8_t> saved = jam.encodeFile();
  CollectingReporter quiet;
  THWJAM again(quiet);
  check(again.LoadFromBytes(saved));
  check(quiet.messages.empty());
  check(sameDocument(again, jam));
  check(again.encodeFile() == saved);
  return 0;
}
