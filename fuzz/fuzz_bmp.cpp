// Fuzzes the bitmap reader with whole files. Every input must either be refused with
// BitmapFileError or give a picture that agrees with what the reader reports, and that our
// writer writes and our reader reads back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/bitmap_file.h"
#include "image/bmp_codec.h"

namespace {

// Large enough for the editor's largest canvas (256 x 768), small enough that a file claiming
// the most it may keeps a run short.
constexpr std::size_t kMaxPixels = std::size_t{1} << 18;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarvel;
  LoadedBitmap loaded;
  try {
    loaded = decodeBmp(std::span(data, size), kMaxPixels);
  } catch (const BitmapFileError&) {
    return 0;
  }
  const Bitmap& b = loaded.bitmap;
  check(b.width() == loaded.info.width && b.height() == loaded.info.height);
  check(b.width() > 0 && static_cast<std::size_t>(b.width()) * static_cast<std::size_t>(b.height()) <= kMaxPixels);
  check((loaded.info.format == FilePixelFormat::Rgb565) == (b.pixelFormat() == PixelFormat::Rgb565));

  const LoadedBitmap again = decodeBmp(encodeBmp(b), kMaxPixels);
  check(again.bitmap == b);
  check(again.info.format ==
        (b.pixelFormat() == PixelFormat::Rgb565 ? FilePixelFormat::Rgb565 : FilePixelFormat::Rgb24));
  return 0;
}
