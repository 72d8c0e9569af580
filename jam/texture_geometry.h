// Textures as rectangles on the canvas, and how the picture moves and resizes them: the limits a
// texture is held to (the ones the properties dialog holds its fields to), a pointer grabbing a
// frame's interior, edge or corner, dragging in whole canvas pixels with snapping to other
// textures' edges and the canvas border, and the arrow keys' nudges.
#pragma once

#include <cstdint>
#include <vector>

#include "jam/hwjam.h"

namespace quarvel {

// The largest left and width a texture may be given: the canvas is this wide.
int horizontalLimit();
// The largest top and height a texture may be given: the canvas height (0 without rows).
int verticalLimit(const THWJAM& jam);

struct TextureRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }    // the first column after the texture
  int bottom() const { return top + height; }   // the first row below it
  bool intersects(const TextureRect& other) const {
    return left < other.right() && other.left < right() && top < other.bottom() && other.top < bottom();
  }
  bool operator==(const TextureRect&) const = default;
};

TextureRect textureRect(const THWJAM_HEADER& header);
// The header placed and sized as the rectangle; every other byte stays.
THWJAM_HEADER withRect(THWJAM_HEADER header, const TextureRect& rect);

// What a press on a texture grabs: the interior (moves it) or a combination of edges (resizes).
enum DragHandle : unsigned {
  kGrabNothing = 0,
  kGrabLeft = 1,
  kGrabRight = 2,
  kGrabTop = 4,
  kGrabBottom = 8,
  kGrabMove = 16,
};

// The handle at the canvas point (x, y), in fractional canvas pixels, for a texture: an edge or
// corner when the point lies within margin canvas pixels of the edge's line (outside the texture,
// or inside it but never more than a third of its size, so small textures can still be moved),
// the interior when it lies inside, else nothing.
unsigned handleAt(const TextureRect& rect, double x, double y, double margin);

// The lines a dragged edge snaps to: the edges of the other textures and the canvas border.
struct SnapLines {
  std::vector<int> columns;  // vertical lines, as left or right() values
  std::vector<int> rows;     // horizontal lines, as top or bottom() values
};

// The snap lines for dragging texture `dragged` of the document.
SnapLines snapLinesFor(const THWJAM& jam, int dragged);

// The area a dragged texture stays in: the canvas, as the limits above define it.
struct DragBounds {
  int width = 0;
  int height = 0;
};
DragBounds dragBounds(const THWJAM& jam);

// The rectangle after the pointer moved (dx, dy) whole canvas pixels since the press that
// grabbed `handle` of `start`. A move keeps the size and stays on the canvas; an edge moves alone
// and stops at the canvas border and one pixel short of the opposite edge, so the size never
// passes the limits. With snap lines, each moving edge comes to the nearest line within
// snapDistance canvas pixels (for a move, whichever of the two edges is nearer to a line).
TextureRect draggedRect(const TextureRect& start, unsigned handle, int dx, int dy, const DragBounds& bounds,
                        const SnapLines* snap = nullptr, int snapDistance = 0);

}  // namespace quarvel
