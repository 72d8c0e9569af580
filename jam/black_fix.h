// The black transparency fix: the game shows pure-black pixels as holes, so they become a dark
// grey that looks the same and is stored as the pixel word 0x0841.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace quarvel {

constexpr Color kBlackPixel = 0x000000;
constexpr Color kFixedBlackPixel = 0x080808;

// Replaces every pure-black pixel of the bitmap by kFixedBlackPixel and returns the positions
// it changed (y * width + x, in row order), so a caller can count or undo them.
std::vector<std::int32_t> fixBlackTransparency(Bitmap& bitmap);

// The positions of the pure-black pixels (y * width + x, in row order), changing nothing: what
// fixBlackTransparency would change.
std::vector<std::int32_t> blackPixels(const Bitmap& bitmap);

}  // namespace quarvel
