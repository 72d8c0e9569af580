#include "jam/black_fix.h"

namespace quarvel {

std::vector<std::int32_t> fixBlackTransparency(Bitmap& bitmap) {
  std::vector<std::int32_t> changed;
  const int width = bitmap.width();
  const bool rgb24 = bitmap.pixelFormat() == PixelFormat::Rgb24;
  const std::uint8_t grey565[2] = {static_cast<std::uint8_t>(ColorTo565(kFixedBlackPixel)),
                                   static_cast<std::uint8_t>(ColorTo565(kFixedBlackPixel) >> 8)};
  for (int y = 0; y < bitmap.height(); ++y) {
    std::uint8_t* row = bitmap.scanLine(y);
    for (int x = 0; x < width; ++x) {
      if (rgb24) {
        std::uint8_t* p = row + 3 * x;
        if ((p[0] | p[1] | p[2]) != 0) continue;
        p[0] = p[1] = p[2] = 0x08;
      } else {
        // Only the word 0 decodes to pure black.
        std::uint8_t* p = row + 2 * x;
        if ((p[0] | p[1]) != 0) continue;
        p[0] = grey565[0];
        p[1] = grey565[1];
      }
      changed.push_back(y * width + x);
    }
  }
  return changed;
}

std::vector<std::int32_t> blackPixels(const Bitmap& bitmap) {
  std::vector<std::int32_t> found;
  const int width = bitmap.width();
  const bool rgb24 = bitmap.pixelFormat() == PixelFormat::Rgb24;
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* row = bitmap.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + (rgb24 ? 3 : 2) * x;
      const bool black = rgb24 ? (p[0] | p[1] | p[2]) == 0 : (p[0] | p[1]) == 0;
      if (black) found.push_back(y * width + x);
    }
  }
  return found;
}

}  // namespace quarvel
