/*
 * Finds the pixels that would be saved as the 5-6-5 word 0 and makes them dark grey. Each pixel is
 * recorded as one packed int32 change, so the fix can be undone and redone. scanBlack both finds
 * and fixes, and its Apply flag decides whether it writes. revertBlackFix and reapplyBlackFix
 * replay a recorded list through setEach. Positions are y * width + x, so a list only fits a
 * canvas of the width it was made on.
 */
#include "jam/black_fix.h"

#include <stdexcept>

namespace quarvel {

namespace {

// Red goes in bits 0-2, green in bits 3-4 and blue in bits 5-7, which holds only because such
// colours have red and blue below 8 and green below 4. Worked example: position 5 with r 7, g 2, b
// 3 packs to 1280 + 7 + 16 + 96 = 1399, and blackFixOriginal(1399) gives 7, 2 and 3 back.
std::int32_t packChange(std::int32_t position, Color original) {
  const std::uint32_t r = original & 0xFF, g = (original >> 8) & 0xFF, b = (original >> 16) & 0xFF;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(position) << 8 | r | g << 3 | b << 5);
}

template <class Colour>
void setEach(Bitmap& bitmap, std::span<const std::int32_t> changes, Colour colour) {
  const int width = bitmap.width();
  const std::int64_t count = std::int64_t{width} * bitmap.height();
  for (const std::int32_t change : changes) {
    const std::int32_t p = blackFixPosition(change);
    // A bad position throws std::out_of_range, and the changes before it in the list have already
    // been set.
    if (p < 0 || p >= count) throw std::out_of_range("Pixel position outside the canvas");
    bitmap.setPixel(p % width, p / width, colour(change));
  }
}

// Every pixel saved as the word 0, with the colour it has; Apply makes each dark grey as well.
template <bool Apply, class Picture>
BlackFixChanges scanBlack(Picture& bitmap) {
  // The test is >= because the largest position, count - 1, must fit the 23 bits above the colour.
  if (std::int64_t{bitmap.width()} * bitmap.height() >= kBlackFixMaxPixels)
    throw std::length_error("The picture is too large for the black fix");
  BlackFixChanges changed;
  const int width = bitmap.width();
  const bool rgb24 = bitmap.pixelFormat() == PixelFormat::Rgb24;
  // The two bytes of the word ColorTo565(kFixedBlackPixel), low byte first, as a 5-6-5 pixel is
  // laid out in a scan line.
  const std::uint8_t grey565[2] = {static_cast<std::uint8_t>(ColorTo565(kFixedBlackPixel)),
                                   static_cast<std::uint8_t>(ColorTo565(kFixedBlackPixel) >> 8)};
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* row = bitmap.scanLine(y);
    for (int x = 0; x < width; ++x) {
      Color original = kBlackPixel;
      if (rgb24) {
        // Blue, green, red: the word is 0 when none of them reaches its first 5-6-5 step.
        auto* p = row + 3 * x;
        // Worked example: red 7, green 3, blue 7 is recorded; red 8 alone is enough to skip the
        // pixel.
        if (p[0] >= 8 || p[1] >= 4 || p[2] >= 8) continue;
        original = p[2] | static_cast<Color>(p[1]) << 8 | static_cast<Color>(p[0]) << 16;
        if constexpr (Apply) p[0] = p[1] = p[2] = 0x08;
      } else {
        auto* p = row + 2 * x;
        // A 5-6-5 pixel saves as 0 only when both of its bytes are 0. Its original is then
        // kBlackPixel, the colour that word reads back as.
        if ((p[0] | p[1]) != 0) continue;
        if constexpr (Apply) {
          p[0] = grey565[0];
          p[1] = grey565[1];
        }
      }
      changed.push_back(packChange(y * width + x, original));
    }
  }
  return changed;
}

}  // namespace

BlackFixChanges fixBlackTransparency(Bitmap& bitmap) { return scanBlack<true>(bitmap); }

BlackFixChanges findBlackFixChanges(const Bitmap& bitmap) { return scanBlack<false>(bitmap); }

void revertBlackFix(Bitmap& bitmap, std::span<const std::int32_t> changes) {
  setEach(bitmap, changes, [](std::int32_t change) { return blackFixOriginal(change); });
}

void reapplyBlackFix(Bitmap& bitmap, std::span<const std::int32_t> changes) {
  setEach(bitmap, changes, [](std::int32_t) { return kFixedBlackPixel; });
}

}  // namespace quarvel
