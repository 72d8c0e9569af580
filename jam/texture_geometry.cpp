#include "jam/texture_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace quarvel {

int horizontalLimit() { return kCanvasWidth; }

int verticalLimit(const THWJAM& jam) { return std::max<int>(jam.CanvasHeight, 0); }

TextureRect textureRect(const THWJAM_HEADER& header) {
  return {header.left(), header.top(), header.Width, header.Height};
}

THWJAM_HEADER withRect(THWJAM_HEADER header, const TextureRect& rect) {
  header.Offset = THWJAM_HEADER::offsetOf(rect.left, rect.top);
  header.Width = static_cast<std::uint16_t>(rect.width);
  header.Height = static_cast<std::uint16_t>(rect.height);
  return header;
}

namespace {

// The grab zone of an edge reaches `margin` outside the texture and at most a third of its size
// inside.
bool nearEdge(double position, double edge, double outsideSign, double margin, int size) {
  const double inside = std::min(margin, size / 3.0);
  const double d = (position - edge) * outsideSign;  // positive outside the texture
  return d <= margin && d >= -inside;
}

}  // namespace

unsigned handleAt(const TextureRect& r, double x, double y, double margin) {
  const bool withinX = x >= r.left - margin && x <= r.right() + margin;
  const bool withinY = y >= r.top - margin && y <= r.bottom() + margin;
  if (!withinX || !withinY) return kGrabNothing;
  unsigned handle = kGrabNothing;
  const bool left = nearEdge(x, r.left, -1.0, margin, r.width);
  const bool right = nearEdge(x, r.right(), 1.0, margin, r.width);
  // Both zones hold the point only on a texture narrower than the margin: the nearer edge wins.
  if (left && right)
    handle |= std::abs(x - r.left) <= std::abs(x - r.right()) ? kGrabLeft : kGrabRight;
  else if (left)
    handle |= kGrabLeft;
  else if (right)
    handle |= kGrabRight;
  const bool top = nearEdge(y, r.top, -1.0, margin, r.height);
  const bool bottom = nearEdge(y, r.bottom(), 1.0, margin, r.height);
  if (top && bottom)
    handle |= std::abs(y - r.top) <= std::abs(y - r.bottom()) ? kGrabTop : kGrabBottom;
  else if (top)
    handle |= kGrabTop;
  else if (bottom)
    handle |= kGrabBottom;
  if (handle != kGrabNothing) return handle;
  const bool inside = x >= r.left && x < r.right() && y >= r.top && y < r.bottom();
  return inside ? kGrabMove : kGrabNothing;
}

SnapLines snapLinesFor(const THWJAM& jam, int dragged) {
  SnapLines lines;
  const DragBounds bounds = dragBounds(jam);
  lines.columns = {0, bounds.width};
  lines.rows = {0, bounds.height};
  for (int i = 0; i < static_cast<int>(jam.Headers.size()); ++i) {
    if (i == dragged) continue;
    const TextureRect r = textureRect(jam.Headers[i]);
    lines.columns.push_back(r.left);
    lines.columns.push_back(r.right());
    lines.rows.push_back(r.top);
    lines.rows.push_back(r.bottom());
  }
  for (auto* v : {&lines.columns, &lines.rows}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  return lines;
}

DragBounds dragBounds(const THWJAM& jam) { return {horizontalLimit(), verticalLimit(jam)}; }

namespace {

// How far `position` has to go to the nearest line within `distance`, if any.
std::optional<int> snapOffset(const std::vector<int>& lines, int position, int distance) {
  auto it = std::lower_bound(lines.begin(), lines.end(), position);
  std::optional<int> best;
  if (it != lines.end() && *it - position <= distance) best = *it - position;
  if (it != lines.begin() && position - *std::prev(it) <= distance && (!best || position - *std::prev(it) < *best))
    best = *std::prev(it) - position;
  return best;
}

// The nearer of two optional offsets.
std::optional<int> nearer(std::optional<int> a, std::optional<int> b) {
  if (!a) return b;
  if (!b) return a;
  return std::abs(*b) < std::abs(*a) ? b : a;
}

// One axis of a drag: the start's near edge at `low`, its size, the pointer's travel, the edges
// grabbed and the canvas size along that axis. Returns the new near edge and size.
std::pair<int, int> dragAxis(int low, int size, int travel, bool lowEdge, bool highEdge, bool move, int extent,
                             const std::vector<int>* lines, int distance) {
  if (move) {
    int pos = low + travel;
    if (lines) {
      if (auto off = nearer(snapOffset(*lines, pos, distance), snapOffset(*lines, pos + size, distance))) pos += *off;
    }
    // Inside the canvas; a texture larger than the canvas keeps its near edge at 0.
    pos = std::max(std::min(pos, extent - size), 0);
    return {pos, size};
  }
  // Without room along this axis (a canvas without rows) an edge stays where it is.
  if (extent <= 0) return {low, size};
  const int high = low + size;
  if (highEdge) {
    int edge = high + travel;
    if (lines) {
      if (auto off = snapOffset(*lines, edge, distance)) edge += *off;
    }
    // The limit of the size (the canvas extent) holds even where the texture began beyond it.
    edge = std::min(edge, std::max(extent, low + 1));
    edge = std::min(edge, low + extent);
    edge = std::max(edge, low + 1);
    return {low, edge - low};
  }
  if (lowEdge) {
    int edge = low + travel;
    if (lines) {
      if (auto off = snapOffset(*lines, edge, distance)) edge += *off;
    }
    edge = std::max(edge, std::min(0, high - 1));
    edge = std::max(edge, high - extent);
    edge = std::min(edge, high - 1);
    return {edge, high - edge};
  }
  return {low, size};
}

}  // namespace

TextureRect draggedRect(const TextureRect& start, unsigned handle, int dx, int dy, const DragBounds& bounds,
                        const SnapLines* snap, int snapDistance) {
  const bool move = (handle & kGrabMove) != 0;
  const auto [left, width] = dragAxis(start.left, start.width, dx, handle & kGrabLeft, handle & kGrabRight, move,
                                      bounds.width, snap ? &snap->columns : nullptr, snapDistance);
  const auto [top, height] = dragAxis(start.top, start.height, dy, handle & kGrabTop, handle & kGrabBottom, move,
                                      bounds.height, snap ? &snap->rows : nullptr, snapDistance);
  return {left, top, width, height};
}

}  // namespace quarvel
