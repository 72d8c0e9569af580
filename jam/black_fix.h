// The black transparency fix: the game shows pixels whose saved word is 0x0000 as holes, so they
// become a dark grey that looks the same and is stored as the pixel word 0x0841. On a 24-bit
// canvas that is every colour the 5-6-5 conversion turns into 0 (red and blue below 8, green
// below 4), not only 0x000000, as the fix judges what will be saved.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap.h"

namespace quarvel {

constexpr Color kBlackPixel = 0x000000;
constexpr Color kFixedBlackPixel = 0x080808;

// True when the colour is saved as the pixel word 0x0000.
constexpr bool savesAsBlack(Color c) { return ColorTo565(c) == 0; }

// The pixels one run of the fix changed, in row order, each packed into 32 bits as its position
// (y * width + x) above the colour it had: a colour saved as the word 0 keeps only 3 bits of
// red, 2 of green and 3 of blue, and a canvas (256 x 32,767 at most) has fewer than 2^23 pixels.
using BlackFixChanges = std::vector<std::int32_t>;

// The pixels a fix can handle: positions in 23 bits.
constexpr std::int64_t kBlackFixMaxPixels = std::int64_t{1} << 23;

constexpr std::int32_t blackFixPosition(std::int32_t change) { return change >> 8; }
constexpr Color blackFixOriginal(std::int32_t change) {
  return static_cast<Color>(change & 7) | static_cast<Color>((change >> 3) & 3) << 8 |
         static_cast<Color>((change >> 5) & 7) << 16;
}

// Replaces every pixel that saves as the word 0x0000 by kFixedBlackPixel and returns what it
// changed. Throws std::length_error for a bitmap of kBlackFixMaxPixels or more.
BlackFixChanges fixBlackTransparency(Bitmap& bitmap);

// What fixBlackTransparency would change, changing nothing (the same throw).
BlackFixChanges findBlackFixChanges(const Bitmap& bitmap);

// Puts back the colours a run of the fix replaced, and makes them dark grey again.
void revertBlackFix(Bitmap& bitmap, std::span<const std::int32_t> changes);
void reapplyBlackFix(Bitmap& bitmap, std::span<const std::int32_t> changes);

}  // namespace quarvel
