// Placing rectangles on a canvas of fixed width in as few rows as possible, upright (the game
// reads textures as they lie). Two packers run and the one using fewer rows wins: a MaxRects
// packer (the free space kept as the list of the largest empty rectangles, each piece put at
// the lowest place any of them offers; tallest pieces first, then widest first) and a best-fit
// skyline packer (the lowest stretch of the filled outline takes the piece that fits it best).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarvel {

struct PackSize {
  int width = 0;
  int height = 0;
};

struct PackPosition {
  int left = 0;
  int top = 0;
  bool operator==(const PackPosition&) const = default;
};

struct PackResult {
  std::vector<PackPosition> positions;  // one per size, in the order given
  int rowsUsed = 0;                     // the lowest bottom edge; 0 when nothing has an area
};

// The fewest rows any packing of the sizes on a canvas this wide can use: the rows their area
// fills, and never fewer than the tallest is high.
int packLowerBound(std::span<const PackSize> sizes, int canvasWidth);

// Packs the sizes without overlap into canvasWidth x maxRows. Sizes with no area are placed at
// (0, 0). Returns nothing when they cannot all be placed (one wider than the canvas or taller
// than maxRows, or no room left); then *unplaced (when given) names a size that found no place.
// Deterministic: the same sizes give the same positions.
std::optional<PackResult> packRectangles(std::span<const PackSize> sizes, int canvasWidth, int maxRows,
                                         std::size_t* unplaced = nullptr);

}  // namespace quarvel
