#include "jam/dither.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace quarvel {

namespace {

// One channel: its step between 5-6-5 levels in 8-bit values and the number of levels. A level
// n stands for n * step, exactly what Word565ToColor gives back for it.
struct Channel {
  int step;
  int maxLevel;
};
constexpr std::array<Channel, 3> kChannels{{{8, 31}, {4, 63}, {8, 31}}};  // red, green, blue

// The nearest level's value for a wanted value that may have drifted outside 0-255.
int nearestLevelValue(int wanted, const Channel& ch) {
  const int level = std::clamp((wanted + ch.step / 2) / ch.step, 0, ch.maxLevel);
  return level * ch.step;
}

}  // namespace

Bitmap ditherTo565(const Bitmap& picture) {
  if (picture.pixelFormat() == PixelFormat::Rgb565) return picture;
  const int width = picture.width(), height = picture.height();
  Bitmap out(width, height, PixelFormat::Rgb24);
  if (width == 0 || height == 0) return out;

  // Errors waiting for the current and the next row, in 1/16 units, per pixel and channel, with
  // one spare pixel on each side so the edges need no tests.
  const std::size_t rowSize = (static_cast<std::size_t>(width) + 2) * 3;
  std::vector<int> current(rowSize, 0), next(rowSize, 0);

  for (int y = 0; y < height; ++y) {
    const bool leftToRight = y % 2 == 0;
    const int dir = leftToRight ? 1 : -1;
    const std::uint8_t* src = picture.scanLine(y);
    std::uint8_t* dst = out.scanLine(y);
    for (int i = 0; i < width; ++i) {
      const int x = leftToRight ? i : width - 1 - i;
      const std::uint8_t* p = src + 3 * x;
      const std::array<int, 3> value{p[2], p[1], p[0]};  // red, green, blue
      std::array<int, 3> chosen{};
      for (int k = 0; k < 3; ++k) {
        const std::size_t at = (static_cast<std::size_t>(x) + 1) * 3 + static_cast<std::size_t>(k);
        // The error arrives in sixteenths; round it to a whole value, keeping its sign.
        const int carried = current[at] >= 0 ? (current[at] + 8) / 16 : -((-current[at] + 8) / 16);
        const int wanted = value[static_cast<std::size_t>(k)] + carried;
        chosen[static_cast<std::size_t>(k)] = nearestLevelValue(wanted, kChannels[static_cast<std::size_t>(k)]);
        const int error = wanted - chosen[static_cast<std::size_t>(k)];
        if (error == 0) continue;
        const std::size_t ahead = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + 3 * dir);
        const std::size_t behind = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - 3 * dir);
        current[ahead] += error * 7;
        next[behind] += error * 3;
        next[at] += error * 5;
        next[ahead] += error * 1;
      }
      dst[x * 3 + 0] = static_cast<std::uint8_t>(chosen[2]);  // blue, green, red in the bitmap
      dst[x * 3 + 1] = static_cast<std::uint8_t>(chosen[1]);
      dst[x * 3 + 2] = static_cast<std::uint8_t>(chosen[0]);
    }
    std::swap(current, next);
    std::fill(next.begin(), next.end(), 0);
  }
  return out;
}

Bitmap reduceColors(Bitmap picture, ColorReduction reduction) {
  if (reduction == ColorReduction::Plain) return picture;
  return ditherTo565(picture);
}

}  // namespace quarvel
