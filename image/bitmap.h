// The in-memory picture used for the document canvas and for bitmap files: rows top to bottom,
// each row a packed run of pixels, with direct row access for the hot loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel {

// A colour value: red in bits 0-7, green in 8-15, blue in 16-23 (0x00BBGGRR).
using Color = std::uint32_t;

enum class PixelFormat {
  Rgb24,   // 3 bytes per pixel in the order blue, green, red (as in bitmap files)
  Rgb565,  // one little-endian 16-bit word per pixel: red 15-11, green 10-5, blue 4-0
};

int bytesPerPixel(PixelFormat format);

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, PixelFormat format);
  // Takes rows already laid out in pixels (at least height * bytesPerLine bytes; the rest is
  // cut off), so that a reader can build the picture in the picture's own buffer.
  Bitmap(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat pixelFormat() const { return format_; }
  std::size_t bytesPerLine() const { return static_cast<std::size_t>(width_) * bytesPerPixel(format_); }

  // Resizing keeps the pixels of the part that stays and makes new pixels black.
  void setWidth(int width);
  void setHeight(int height);
  void setSize(int width, int height);
  // Converts every pixel to the new format.
  void setPixelFormat(PixelFormat format);

  std::uint8_t* scanLine(int y) { return data_.data() + static_cast<std::size_t>(y) * bytesPerLine(); }
  const std::uint8_t* scanLine(int y) const {
    return data_.data() + static_cast<std::size_t>(y) * bytesPerLine();
  }

  // Per-pixel access in colour values; 16-bit pixels convert through the 5-6-5 rules.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color color);

  void fill(Color color);

  bool operator==(const Bitmap& other) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Rgb24;
  std::vector<std::uint8_t> data_;
};

// Copies the width x height rectangle of src at (srcLeft, srcTop) to dst at (dstLeft, dstTop),
// pixel for pixel, converting the colours to dst's pixel format. The copy is clipped to both
// pictures: pixels that would land outside dst are dropped, and destination pixels whose source
// lies outside src keep what they held.
void copyRect(const Bitmap& src, int srcLeft, int srcTop, int width, int height, Bitmap& dst, int dstLeft,
              int dstTop);

// 5-6-5 pixel words and colour values; the two are exact inverses on pixel words.
constexpr std::uint16_t ColorTo565(Color c) {
  const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<std::uint16_t>(((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3));
}

constexpr Color Word565ToColor(std::uint16_t w) {
  const std::uint32_t r = static_cast<std::uint32_t>(w >> 11) << 3;
  const std::uint32_t g = static_cast<std::uint32_t>((w >> 5) % 64) << 2;
  const std::uint32_t b = static_cast<std::uint32_t>(w % 32) << 3;
  return r + (g << 8) + (b << 16);
}

}  // namespace quarvel
