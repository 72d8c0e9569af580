// The packer: every placement inside the canvas and apart from the others, the rows it reports
// are the rows it used, sets with a known best packing reach it, and what cannot fit is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jam/texture_packer.h"

namespace quarvel {
namespace {

// Without a known best (best 0), a case is checked only for valid placements, the lower bound and
// determinism.
struct PackCase {
  std::string name;
  std::vector<PackSize> sizes;
  int best;  // rows of a known best packing, or 0 when it is not known
};

std::vector<PackSize> repeat(int count, PackSize s) { return std::vector<PackSize>(static_cast<std::size_t>(count), s); }

// Parts are concatenated in the order given, which is the order the packer receives them.
std::vector<PackSize> join(std::vector<std::vector<PackSize>> parts) {
  std::vector<PackSize> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A mix whose pieces tile 256-wide rows exactly, given in an order that packs badly as it is.
std::vector<PackSize> tilingMix() {
  return join({repeat(6, {32, 16}), repeat(2, {128, 64}), repeat(3, {64, 32}), repeat(9, {16, 16}), repeat(5, {64, 32}),
               repeat(1, {128, 32}), repeat(7, {16, 16}), repeat(2, {32, 16})});
}

// Zero-area sizes must sit at (0, 0) and are left out of the overlap and bottom checks. rowsUsed
// must equal the lowest bottom edge, which stays 0 when every size is empty.
void expectValid(const std::vector<PackSize>& sizes, const PackResult& r, int width, int maxRows) {
  ASSERT_EQ(r.positions.size(), sizes.size());
  int bottom = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const PackPosition& p = r.positions[i];
    const PackSize& s = sizes[i];
    if (s.width == 0 || s.height == 0) {
      EXPECT_EQ(p, (PackPosition{0, 0}));
      continue;
    }
    EXPECT_GE(p.left, 0);
    EXPECT_GE(p.top, 0);
    EXPECT_LE(p.left + s.width, width) << i;
    EXPECT_LE(p.top + s.height, maxRows) << i;
    bottom = std::max(bottom, p.top + s.height);
    for (std::size_t j = 0; j < i; ++j) {
      const PackPosition& q = r.positions[j];
      const PackSize& t = sizes[j];
      if (t.width == 0 || t.height == 0) continue;
      // Apart means wholly left of, right of, above or below the other; shared edges count as
      // apart, so pieces at left 0 and left 64, each 64 wide, do not overlap.
      const bool apart = p.left + s.width <= q.left || q.left + t.width <= p.left || p.top + s.height <= q.top ||
                         q.top + t.height <= p.top;
      ASSERT_TRUE(apart) << i << " overlaps " << j;
    }
  }
  EXPECT_EQ(r.rowsUsed, bottom);
}

TEST(TexturePackerTest, PlacementsAreValidAndKnownBestPackingsAreReached) {
  std::vector<PackSize> stairs;
  // Widths from 8 to 207 and heights from 4 to 93, for which no best packing is known.
  for (int i = 1; i <= 24; ++i) stairs.push_back({(i * 37) % 200 + 8, (i * 53) % 90 + 4});
  const std::vector<PackCase> cases{
      {"one", {{10, 20}}, 20},
      {"squares 64", repeat(48, {64, 64}), 768},
      {"squares 8", repeat(1792, {8, 8}), 448},
      {"full rows", repeat(5, {256, 7}), 35},
      {"halves and quarters", join({repeat(3, {64, 64}), repeat(2, {128, 128}), repeat(1, {64, 64})}), 192},
      {"tiling mix", tilingMix(), 176},
      {"with empty sizes", join({repeat(2, {0, 5}), repeat(4, {128, 10}), repeat(1, {7, 0})}), 20},
      {"irregular", stairs, 0},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = packRectangles(c.sizes, 256, 768);
    ASSERT_TRUE(r.has_value());
    expectValid(c.sizes, *r, 256, 768);
    EXPECT_GE(r->rowsUsed, packLowerBound(c.sizes, 256));
    if (c.best) {
      EXPECT_EQ(r->rowsUsed, c.best);
    }
    // A second packing of the same input must give the same positions.
    EXPECT_EQ(packRectangles(c.sizes, 256, 768)->positions, r->positions) << "not deterministic";
  }
}

TEST(TexturePackerTest, WhatCannotFitIsRefusedAndNamed) {
  struct Case {
    std::string name;
    std::vector<PackSize> sizes;
    std::size_t unplaced;
  };
  const std::vector<Case> cases{
      {"too wide", {{16, 16}, {257, 1}}, 1},
      {"too tall", {{16, 16}, {16, 769}, {8, 8}}, 1},
      {"no room left", repeat(13, {256, 64}), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to 99 so the test can see that the packer wrote it.
    std::size_t unplaced = 99;
    EXPECT_FALSE(packRectangles(c.sizes, 256, 768, &unplaced).has_value());
    // The number reported is the index of the piece that could not be placed. In "no room left",
    // 768 / 64 = 12 full-width pieces fill the canvas, so the thirteenth, index 12, is named.
    EXPECT_EQ(unplaced, c.unplaced);
  }
}

TEST(TexturePackerTest, LowerBoundCountsAreaAndTheTallest) {
  EXPECT_EQ(packLowerBound(repeat(3, {256, 10}), 256), 30);
  EXPECT_EQ(packLowerBound(repeat(3, {100, 10}), 256), 12);  // 3000 / 256, rounded up
  // The area gives 2610 / 256, rounded up to 11, but the 50-row piece sets the bound.
  EXPECT_EQ(packLowerBound(join({repeat(1, {1, 50}), repeat(1, {256, 10})}), 256), 50);
  // An empty list gives 0.
  EXPECT_EQ(packLowerBound({}, 256), 0);
}

}  // namespace
}  // namespace quarvel
