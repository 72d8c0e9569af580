/*
 * Converts a bitmap's rows into 0xFFRRGGBB image pixels. The target image is reused when it fits,
 * and toQImage is a fresh copy built through copyToImage. Three-byte pixels are stored blue first,
 * and other formats take two bytes per pixel.
 */
#include "ui/bitmap_image.h"

#include <bit>
#include <cstring>

namespace quarvel {

void copyToImage(const Bitmap& bitmap, QImage& image) {
  // An image whose size or 32-bit format differs is replaced. One that matches is overwritten in
  // place.
  if (image.width() != bitmap.width() || image.height() != bitmap.height() ||
      (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
    image = QImage(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
  const int w = bitmap.width();
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* src = bitmap.scanLine(y);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (bitmap.pixelFormat() == PixelFormat::Rgb24) {
      int x = 0;
      if constexpr (std::endian::native == std::endian::little) {
        // Blue, green, red in one four-byte load; the fourth byte, the next pixel's, is dropped.
        for (; x < w - 1; ++x) {
          // Stopping one pixel short keeps the four-byte load inside the row. For w = 3, the load
          // at x = 1 reads bytes 3 to 6, but one at x = 2 would reach byte 9, past the 9-byte row.
          std::uint32_t bgr;
          std::memcpy(&bgr, src + 3 * x, 4);
          dst[x] = 0xFF000000u | (bgr & 0xFFFFFFu);
        }
      }
      // Finishes the last pixel, or every pixel on a big-endian host, byte by byte.
      for (; x < w; ++x)
        dst[x] = 0xFF000000u | (static_cast<QRgb>(src[3 * x + 2]) << 16) |
                 (static_cast<QRgb>(src[3 * x + 1]) << 8) | src[3 * x];
    } else {
      for (int x = 0; x < w; ++x) {
        // The word is read low byte first. The colour's low byte becomes red.
        const Color c = Word565ToColor(static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8)));
        dst[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      }
    }
  }
}

QImage toQImage(const Bitmap& bitmap) {
  QImage image;
  copyToImage(bitmap, image);
  return image;
}

}  // namespace quarvel
