#include "jam/texture_layout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "jam/document_edits.h"

namespace quarvel {

std::vector<bool> overlappingTextures(const THWJAM& jam) {
  const int n = static_cast<int>(jam.Headers.size());
  std::vector<TextureRect> rects(n);
  for (int i = 0; i < n; ++i) rects[i] = textureRect(jam.Headers[i]);
  // Sweep down the sheet: a texture meets only those whose top lies above its bottom, so a
  // packed sheet compares each texture with its few neighbours of the same rows.
  std::vector<int> order;
  order.reserve(n);
  for (int i = 0; i < n; ++i)
    if (rects[i].width > 0 && rects[i].height > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return rects[a].top < rects[b].top; });
  std::vector<bool> overlapping(n, false);
  for (std::size_t a = 0; a < order.size(); ++a) {
    const TextureRect& r = rects[order[a]];
    for (std::size_t b = a + 1; b < order.size() && rects[order[b]].top < r.bottom(); ++b) {
      if (r.intersects(rects[order[b]])) overlapping[order[a]] = overlapping[order[b]] = true;
    }
  }
  return overlapping;
}

std::optional<TextureRect> firstFreePlace(const THWJAM& jam, int index) {
  const TextureRect self = textureRect(jam.Headers.at(index));
  const int w = self.width, h = self.height;
  const int width = horizontalLimit(), height = verticalLimit(jam);
  if (w <= 0 || h <= 0 || w > width || h > height) return std::nullopt;
  // Pixels taken by the other textures, summed over the area above and left of each point, so
  // whether a place is free is four look-ups.
  const int stride = width + 1;
  std::vector<std::int32_t> taken(static_cast<std::size_t>(stride) * (height + 1), 0);
  auto at = [&](int x, int y) -> std::int32_t& { return taken[static_cast<std::size_t>(y) * stride + x]; };
  for (int i = 0; i < static_cast<int>(jam.Headers.size()); ++i) {
    if (i == index) continue;
    const TextureRect r = textureRect(jam.Headers[i]);
    const int x0 = std::clamp(r.left, 0, width), x1 = std::clamp(r.right(), 0, width);
    const int y0 = std::clamp(r.top, 0, height), y1 = std::clamp(r.bottom(), 0, height);
    if (x0 >= x1 || y0 >= y1) continue;
    // Marks the corners of the area; the sums below spread them over it.
    at(x0 + 1, y0 + 1) += 1;
    if (x1 < width) at(x1 + 1, y0 + 1) -= 1;
    if (y1 < height) at(x0 + 1, y1 + 1) -= 1;
    if (x1 < width && y1 < height) at(x1 + 1, y1 + 1) += 1;
  }
  // The marks become per-pixel counts of covering textures ...
  for (int y = 1; y <= height; ++y)
    for (int x = 1; x <= width; ++x) at(x, y) += at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
  // ... then whether a pixel is taken, summed again over the area above and left of it.
  for (int y = 1; y <= height; ++y)
    for (int x = 1; x <= width; ++x) at(x, y) = at(x, y) > 0 ? 1 : 0;
  for (int y = 1; y <= height; ++y)
    for (int x = 1; x <= width; ++x) at(x, y) += at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
  for (int top = 0; top + h <= height; ++top)
    for (int left = 0; left + w <= width; ++left) {
      const std::int32_t covered = at(left + w, top + h) - at(left, top + h) - at(left + w, top) + at(left, top);
      if (covered == 0) return TextureRect{left, top, w, h};
    }
  return std::nullopt;
}

CanvasPatch carriedPixels(const Bitmap& canvas, const TextureRect& from, int toLeft, int toTop) {
  const TextureRect to{toLeft, toTop, from.width, from.height};
  // Both places, clipped to the canvas.
  const int left = std::max(std::min(from.left, to.left), 0), top = std::max(std::min(from.top, to.top), 0);
  const int right = std::min(std::max(from.right(), to.right()), canvas.width());
  const int bottom = std::min(std::max(from.bottom(), to.bottom()), canvas.height());
  if (left >= right || top >= bottom) return {0, 0, Bitmap(0, 0, canvas.pixelFormat())};
  Bitmap area(right - left, bottom - top, canvas.pixelFormat());
  copyRect(canvas, left, top, area.width(), area.height(), area, 0, 0);
  Bitmap fill(from.width, from.height, canvas.pixelFormat());
  fill.fill(kFreeAreaColor);
  // The fill goes only where the canvas is (the area is clipped to it), then the pixels that
  // were on the canvas land at their new place.
  copyRect(fill, 0, 0, from.width, from.height, area, from.left - left, from.top - top);
  copyRect(canvas, from.left, from.top, from.width, from.height, area, to.left - left, to.top - top);
  return {left, top, area};
}

}  // namespace quarvel
