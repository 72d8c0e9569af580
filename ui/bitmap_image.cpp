#include "ui/bitmap_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarvel {

namespace {

// Pixels x0 to x1 - 1 of row y into dst (the image row).
void convertRow(const Bitmap& bitmap, int y, int x0, int x1, QRgb* dst) {
  const std::uint8_t* src = bitmap.scanLine(y);
  if (bitmap.pixelFormat() == PixelFormat::Rgb24) {
    int x = x0;
    if constexpr (std::endian::native == std::endian::little) {
      // Blue, green, red in one four-byte load; the fourth byte, the next pixel's, is dropped.
      for (; x < x1 - 1; ++x) {
        std::uint32_t bgr;
        std::memcpy(&bgr, src + 3 * x, 4);
        dst[x] = 0xFF000000u | (bgr & 0xFFFFFFu);
      }
    }
    for (; x < x1; ++x)
      dst[x] = 0xFF000000u | (static_cast<QRgb>(src[3 * x + 2]) << 16) | (static_cast<QRgb>(src[3 * x + 1]) << 8) |
               src[3 * x];
  } else {
    for (int x = x0; x < x1; ++x) {
      const Color c = Word565ToColor(static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8)));
      dst[x] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
  }
}

}  // namespace

void copyToImage(const Bitmap& bitmap, QImage& image) {
  if (image.width() != bitmap.width() || image.height() != bitmap.height() ||
      (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
    image = QImage(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height(); ++y)
    convertRow(bitmap, y, 0, bitmap.width(), reinterpret_cast<QRgb*>(image.scanLine(y)));
}

void copyToImage(const Bitmap& bitmap, QImage& image, const QRect& area) {
  const QRect r = area & QRect(0, 0, std::min(bitmap.width(), image.width()), std::min(bitmap.height(), image.height()));
  for (int y = r.top(); y <= r.bottom(); ++y)
    convertRow(bitmap, y, r.left(), r.right() + 1, reinterpret_cast<QRgb*>(image.scanLine(y)));
}

QImage toQImage(const Bitmap& bitmap) {
  QImage image;
  copyToImage(bitmap, image);
  return image;
}

}  // namespace quarvel
