/*
 * Implements Bitmap as one flat byte buffer of height rows, each exactly width times bytesPerPixel
 * bytes with no row padding, so scanLine is a plain offset. Resizing and format changes grow or
 * rebuild this buffer. Pixel access converts between colour values and the two byte layouts.
 * copyRect first clips a rectangle to both pictures, then copies it row by row, turning 5-6-5
 * words into blue, green, red bytes or back when the formats differ.
 */
#include "image/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quarvel {

int bytesPerPixel(PixelFormat format) { return format == PixelFormat::Rgb24 ? 3 : 2; }

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format) { setSize(width, height); }

Bitmap::Bitmap(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), format_(format), data_(std::move(pixels)) {
  if (width < 0 || height < 0) throw std::invalid_argument("Invalid bitmap size");
  const std::size_t size = bytesPerLine() * static_cast<std::size_t>(height);
  // Example: a 10 x 4 Rgb24 picture needs 120 bytes. A 160-byte buffer has a surplus of 40, more
  // than 30, so it is shrunk; a 140-byte buffer keeps its capacity.
  if (data_.size() < size) throw std::invalid_argument("Too few bytes for the bitmap");
  // A buffer much larger than the picture would hold its surplus for the picture's lifetime.
  const bool large = data_.size() - size > size / 4;
  data_.resize(size);
  if (large) data_.shrink_to_fit();
}

void Bitmap::setWidth(int width) { setSize(width, height_); }
void Bitmap::setHeight(int height) { setSize(width_, height); }

void Bitmap::setSize(int width, int height) {
  if (width < 0 || height < 0) throw std::invalid_argument("Invalid bitmap size");
  // An unchanged size returns early and leaves the buffer untouched.
  if (width == width_ && height == height_) return;
  const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel(format_));
  const std::size_t newLine = static_cast<std::size_t>(width) * bpp;
  // Rows are stored one after another, so with the row length unchanged, growing appends zero rows
  // and shrinking drops rows from the bottom.
  if (width == width_) {
    // Same row length: rows that stay keep their bytes, new rows are zero.
    data_.resize(newLine * static_cast<std::size_t>(height), 0);
  } else {
    std::vector<std::uint8_t> next(newLine * static_cast<std::size_t>(height), 0);
    // Example: widening an Rgb565 picture from 4 to 6 pixels copies 8 bytes into each 12-byte row;
    // the last 4 bytes stay zero.
    const std::size_t keep = std::min(newLine, bytesPerLine());
    for (int y = 0; y < std::min(height, height_); ++y)
      std::memcpy(next.data() + static_cast<std::size_t>(y) * newLine, scanLine(y), keep);
    data_ = std::move(next);
  }
  width_ = width;
  height_ = height;
}

void Bitmap::setPixelFormat(PixelFormat format) {
  if (format == format_) return;
  // The conversion goes through colour values, so a change to Rgb565 drops the low bits of each
  // channel.
  Bitmap converted(width_, height_, format);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) converted.setPixel(x, y, pixel(x, y));
  *this = std::move(converted);
}

Color Bitmap::pixel(int x, int y) const {
  const std::uint8_t* row = scanLine(y);
  if (format_ == PixelFormat::Rgb24) {
    const std::uint8_t* p = row + 3 * x;
    // Bytes are stored blue, green, red, while a colour value keeps red in its low byte.
    return static_cast<Color>(p[2]) | (static_cast<Color>(p[1]) << 8) | (static_cast<Color>(p[0]) << 16);
  }
  const std::uint8_t* p = row + 2 * x;
  return Word565ToColor(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void Bitmap::setPixel(int x, int y, Color color) {
  std::uint8_t* row = scanLine(y);
  if (format_ == PixelFormat::Rgb24) {
    std::uint8_t* p = row + 3 * x;
    p[0] = static_cast<std::uint8_t>(color >> 16);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color);
    return;
  }
  const std::uint16_t w = ColorTo565(color);
  std::uint8_t* p = row + 2 * x;
  p[0] = static_cast<std::uint8_t>(w);
  p[1] = static_cast<std::uint8_t>(w >> 8);
}

void Bitmap::fill(Color color) {
  if (width_ == 0 || height_ == 0) return;
  std::uint8_t* first = scanLine(0);
  for (int x = 0; x < width_; ++x) setPixel(x, 0, color);
  // Only the first row is converted pixel by pixel; the other rows copy its bytes.
  for (int y = 1; y < height_; ++y) std::memcpy(scanLine(y), first, bytesPerLine());
}

void copyRect(const Bitmap& src, int srcLeft, int srcTop, int width, int height, Bitmap& dst, int dstLeft,
              int dstTop) {
  // Work in 64 bits so far-off positions cannot overflow, then shrink the rectangle until both
  // its source and its destination lie inside their pictures.
  std::int64_t sx = srcLeft, sy = srcTop, dx = dstLeft, dy = dstTop, w = width, h = height;
  auto clip = [&](std::int64_t& a, std::int64_t& b, std::int64_t& extent, std::int64_t limitA, std::int64_t limitB) {
    // The skip is how far either start lies below zero. Both starts move forward by the same
    // amount, so source and destination stay aligned. The extent is then cut to what is left in
    // each picture. Example: sx = -2, dx = 5, w = 10, a source 6 wide and a destination 8 wide
    // give skip 2, sx = 0, dx = 7 and w = min(8, 6, 1) = 1.
    const std::int64_t skip = std::max({std::int64_t{0}, -a, -b});
    a += skip;
    b += skip;
    extent = std::min({extent - skip, limitA - a, limitB - b});
  };
  clip(sx, dx, w, src.width(), dst.width());
  clip(sy, dy, h, src.height(), dst.height());
  // A rectangle clipped to nothing, or given a zero or negative size, copies nothing.
  if (w <= 0 || h <= 0) return;

  const int cols = static_cast<int>(w);
  for (std::int64_t row = 0; row < h; ++row) {
    const std::uint8_t* in = src.scanLine(static_cast<int>(sy + row)) + sx * bytesPerPixel(src.pixelFormat());
    std::uint8_t* out = dst.scanLine(static_cast<int>(dy + row)) + dx * bytesPerPixel(dst.pixelFormat());
    if (src.pixelFormat() == dst.pixelFormat()) {
      std::memcpy(out, in, static_cast<std::size_t>(cols) * bytesPerPixel(src.pixelFormat()));
    } else if (src.pixelFormat() == PixelFormat::Rgb565) {
      for (int x = 0; x < cols; ++x) {
        const Color c = Word565ToColor(static_cast<std::uint16_t>(in[2 * x] | (in[2 * x + 1] << 8)));
        out[3 * x] = static_cast<std::uint8_t>(c >> 16);
        out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(c);
      }
    } else {
      for (int x = 0; x < cols; ++x) {
        const std::uint32_t b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
        // The 24-bit to 5-6-5 packing is done inline on the stored bytes and keeps the top 5, 6
        // and 5 bits, as ColorTo565 does.
        const auto word = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        out[2 * x] = static_cast<std::uint8_t>(word);
        out[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
      }
    }
  }
}

}  // namespace quarvel
