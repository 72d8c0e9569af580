// Fuzzes the PNG reader with whole files, each as it is and with every chunk's checksum made
// right (so that changed bytes reach the decoder instead of the checksum test). Every input must
// either be refused with BitmapFileError or give a 24-bit picture that agrees with what the
// reader reports, and that our writer writes and our reader reads back to the same pixels.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "image/bitmap_file.h"
#include "image/png_codec.h"

namespace {

// Large enough for the editor's largest canvas (256 x 768), small enough that a file claiming
// the most it may keeps a run short.
constexpr std::size_t kMaxPixels = std::size_t{1} << 18;

void check(bool condition) {
  if (!condition) std::abort();
}

std::uint32_t load32be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The file with the checksum of every whole chunk after the signature recomputed.
std::vector<std::uint8_t> withRightChecksums(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(data, data + size);
  std::size_t at = 8;
  while (at + 12 <= out.size() && load32be(&out[at]) <= out.size() - at - 12) {
    const std::uint32_t length = load32be(&out[at]);
    const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), &out[at + 4], length + 4));
    for (int k = 0; k < 4; ++k) out[at + 8 + length + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    at += 12 + std::size_t{length};
  }
  return out;
}

void checkOne(std::span<const std::uint8_t> file) {
  using namespace quarvel;
  LoadedBitmap loaded;
  try {
    loaded = decodePng(file, kMaxPixels);
  } catch (const BitmapFileError&) {
    return;
  }
  const Bitmap& b = loaded.bitmap;
  check(b.width() == loaded.info.width && b.height() == loaded.info.height);
  check(b.width() > 0 && b.height() > 0);
  check(static_cast<std::size_t>(b.width()) * static_cast<std::size_t>(b.height()) <= kMaxPixels);
  check(b.pixelFormat() == PixelFormat::Rgb24);
  check((loaded.info.format == FilePixelFormat::Rgb24) == (loaded.info.bitsPerPixel == 24));

  // Only the fastest level: the writer's output, not its compression, is under test.
  const LoadedBitmap again = decodePng(encodePng(b, 1), kMaxPixels);
  check(again.bitmap == b);
  check(again.info.format == FilePixelFormat::Rgb24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkOne(std::span(data, size));
  const std::vector<std::uint8_t> repaired = withRightChecksums(data, size);
  checkOne(repaired);
  return 0;
}
