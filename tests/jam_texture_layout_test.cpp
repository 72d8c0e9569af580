// Textures as rectangles: what a press grabs, where a drag takes a rectangle (clamping, edges,
// corners, snapping, the size limits), which textures overlap, where a texture finds free space,
// pixels carried with a texture, and the find bar's queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "jam/document_edits.h"
#include "jam/texture_geometry.h"
#include "jam/texture_layout.h"
#include "jam/texture_query.h"
#include "tools/sample_documents.h"

namespace quarvel {

// How a failed expectation shows a rectangle.
void PrintTo(const TextureRect& r, std::ostream* out) {
  *out << '(' << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ')';
}

namespace {

using samples::CollectingReporter;

// Each test builds its sheet with make; calling make again rebuilds the whole document, as the
// free-place cases do for each case.
class SheetTest : public ::testing::Test {
 protected:
  // Makes a document with one texture per rectangle, each header taking its rectangle, its index
  // as the fifth argument and 0 as the sixth. The canvas is painted with x in the low byte, y from
  // bit 8 up and bit 22 set, so every pixel differs from every other and a moved pixel shows where
  // it came from.
  void make(int height, std::vector<TextureRect> rects) {
    samples::makeEmpty(jam, static_cast<int>(rects.size()), height);
    for (std::size_t i = 0; i < rects.size(); ++i)
      jam.Headers[i] = samples::header(rects[i].left, rects[i].top, rects[i].width, rects[i].height,
                                       static_cast<int>(i), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) jam.Canvas->setPixel(x, y, static_cast<Color>(x | (y << 8) | 0x400000));
  }

  // Declared before jam: members are built in declaration order, and jam is built holding this
  // reporter.
  CollectingReporter reporter;
  THWJAM jam{reporter};
};

// The offset keeps two bytes per pixel and 512 bytes per row: left 200 and top 700 give 700 * 512
// + 400. Moving back to the old rectangle gives a header equal in every field, so the id 77 and
// flags 0x1008 pass through withRect untouched.
TEST(TextureGeometry, RectangleAndHeaderAgreeAndOtherBytesStay) {
  THWJAM_HEADER h = samples::header(3, 4, 5, 6, 77, 0x1008);
  EXPECT_EQ(textureRect(h), (TextureRect{3, 4, 5, 6}));
  const THWJAM_HEADER moved = withRect(h, {200, 700, 56, 68});
  EXPECT_EQ(moved.Offset, 700 * 512 + 400);
  EXPECT_EQ(textureRect(moved), (TextureRect{200, 700, 56, 68}));
  THWJAM_HEADER back = withRect(moved, textureRect(h));
  EXPECT_EQ(back, h);
}

TEST(TextureGeometry, PressGrabsInteriorEdgesAndCorners) {
  const TextureRect r{40, 10, 32, 16};
  struct Case {
    double x, y;
    unsigned handle;
  };
  const std::vector<Case> cases = {
      {50, 15, kGrabMove},
      {40.5, 15, kGrabLeft},                 // just inside the left edge
      {38.5, 15, kGrabLeft},                 // just outside it, within the margin
      {37.5, 15, kGrabNothing},              // beyond the margin
      {72.5, 15, kGrabRight},                // the line after the last column
      {71.0, 15, kGrabRight},
      {50, 9, kGrabTop},
      {50, 27.9, kGrabBottom},
      {40, 10, kGrabLeft | kGrabTop},
      {72, 26, kGrabRight | kGrabBottom},
      {39, 27, kGrabLeft | kGrabBottom},
      {73, 9, kGrabRight | kGrabTop},
      {50, 40, kGrabNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(handleAt(r, c.x, c.y, 2.0), c.handle) << c.x << ", " << c.y;
  // A texture smaller than the margins still has an interior to move it by, and its edges.
  const TextureRect small{0, 0, 3, 3};
  EXPECT_EQ(handleAt(small, 1.5, 1.5, 4.0), kGrabMove);
  EXPECT_EQ(handleAt(small, 3.5, 1.5, 4.0), kGrabRight);
  EXPECT_EQ(handleAt(small, -0.5, 1.5, 4.0), kGrabLeft);
}

// Canvas 256 x 64. Texture 1 gives snap lines at 100 and 120 across and 10 and 30 down. Texture 2
// gives one at 16 across, and the borders give 0.
TEST_F(SheetTest, DragsClampToTheCanvasStopAtTheLimitsAndSnap) {
  // The dragged texture, one to snap to, and one at the left border.
  make(64, {{40, 10, 32, 16}, {100, 10, 20, 20}, {0, 40, 16, 16}});
  // Every drag starts from this rectangle rather than from the previous case's result.
  const TextureRect start = textureRect(jam.Headers[0]);
  const DragBounds bounds = dragBounds(jam);
  // Snap lines for texture 0, taken from the other textures and the borders, as the snapping cases
  // show.
  const SnapLines lines = snapLinesFor(jam, 0);
  struct Case {
    const char* name;
    unsigned handle;
    int dx, dy;
    bool snap;
    TextureRect expected;
  };
  // With a snap distance of 3, a move of 25 puts the right edge at 97, 3 short of 100, so it snaps
  // to left 68. A move of 31 gives 103 and snaps back, and a move of 24 gives 96, 4 away, which
  // stays. An edge dragged past the opposite one leaves a width or height of 1.
  const std::vector<Case> cases = {
      {"move", kGrabMove, 5, 3, false, {45, 13, 32, 16}},
      {"move past the right border", kGrabMove, 500, 0, false, {224, 10, 32, 16}},
      {"move past the top left corner", kGrabMove, -100, -100, false, {0, 0, 32, 16}},
      {"move past the bottom", kGrabMove, 0, 90, false, {40, 48, 32, 16}},
      {"right edge", kGrabRight, 10, 7, false, {40, 10, 42, 16}},
      {"right edge to the border", kGrabRight, 1000, 0, false, {40, 10, 216, 16}},
      {"right edge past the left one", kGrabRight, -100, 0, false, {40, 10, 1, 16}},
      {"left edge", kGrabLeft, -10, 0, false, {30, 10, 42, 16}},
      {"left edge to the border", kGrabLeft, -100, 0, false, {0, 10, 72, 16}},
      {"left edge past the right one", kGrabLeft, 100, 0, false, {71, 10, 1, 16}},
      {"top edge to the border", kGrabTop, 3, -20, false, {40, 0, 32, 26}},
      {"top edge past the bottom one", kGrabTop, 0, 50, false, {40, 25, 32, 1}},
      {"bottom edge to the border", kGrabBottom, 0, 100, false, {40, 10, 32, 54}},
      {"bottom right corner", kGrabRight | kGrabBottom, 8, 4, false, {40, 10, 40, 20}},
      {"top left corner", kGrabLeft | kGrabTop, -4, -2, false, {36, 8, 36, 18}},
      {"top right corner", kGrabRight | kGrabTop, 4, 2, false, {40, 12, 36, 14}},
      {"bottom left corner", kGrabLeft | kGrabBottom, 4, -2, false, {44, 10, 28, 14}},
      // Snapping: the right edge comes to the other texture's left edge (100) ...
      {"move, right edge snaps", kGrabMove, 25, 0, true, {68, 10, 32, 16}},
      {"move, right edge snaps from beyond", kGrabMove, 31, 0, true, {68, 10, 32, 16}},
      {"move too far to snap", kGrabMove, 24, 0, true, {64, 10, 32, 16}},
      {"move without snapping", kGrabMove, 25, 0, false, {65, 10, 32, 16}},
      // ... the left edge to the border, the top to the other texture's bottom (30).
      {"move, left edge snaps to the border", kGrabMove, -38, 0, true, {0, 10, 32, 16}},
      {"move, top snaps to a bottom", kGrabMove, 0, 18, true, {40, 30, 32, 16}},
      {"right edge snaps", kGrabRight, 27, 0, true, {40, 10, 60, 16}},
      {"right edge snaps to the other's right", kGrabRight, 46, 0, true, {40, 10, 80, 16}},
      {"bottom edge snaps to the border", kGrabBottom, 0, 36, true, {40, 10, 32, 54}},
      {"left edge snaps to the third texture's right", kGrabLeft, -22, 0, true, {16, 10, 56, 16}},
  };
  for (const Case& c : cases) {
    // A null line set turns snapping off, and 3 is the snap distance in pixels.
    EXPECT_EQ(draggedRect(start, c.handle, c.dx, c.dy, bounds, c.snap ? &lines : nullptr, 3), c.expected) << c.name;
  }
}

// With height 0 the vertical limit is 0, so top and bottom drags return the start unchanged.
TEST_F(SheetTest, TheLimitsAreTheCanvasAndASheetWithoutRowsKeepsTheTextureAsItIs) {
  make(0, {{10, 0, 20, 8}});
  EXPECT_EQ(horizontalLimit(), 256);
  EXPECT_EQ(verticalLimit(jam), 0);
  const TextureRect start = textureRect(jam.Headers[0]);
  EXPECT_EQ(draggedRect(start, kGrabBottom, 0, 5, dragBounds(jam)), start);
  EXPECT_EQ(draggedRect(start, kGrabTop, 0, -5, dragBounds(jam)), start);
  // A texture larger than the canvas moves along the canvas's top edge.
  make(16, {{10, 0, 20, 40}});
  EXPECT_EQ(verticalLimit(jam), 16);
  // Only x changes: the top stays at 0 because the texture cannot fit below it.
  EXPECT_EQ(draggedRect(textureRect(jam.Headers[0]), kGrabMove, 3, 5, dragBounds(jam)), (TextureRect{13, 0, 20, 40}));
  // Its bottom edge pulled down is cut to the limit at once.
  EXPECT_EQ(draggedRect(textureRect(jam.Headers[0]), kGrabBottom, 0, 1, dragBounds(jam)), (TextureRect{10, 0, 20, 16}));
}

// Only shared area counts. Texture 2 starts at x = 10, where texture 0 ends, so the two only
// touch. A texture with zero width overlaps nothing even where its column crosses another, and a
// texture lying wholly inside another overlaps it.
TEST_F(SheetTest, OverlapsAreAreasSharedWithAnotherTexture) {
  make(64, {
               {0, 0, 10, 10},     // 0: overlaps 1
               {5, 5, 10, 10},     // 1
               {10, 0, 10, 5},     // 2: touches 0 and 1 along edges only
               {50, 50, 0, 10},    // 3: no area
               {100, 0, 20, 20},   // 4: holds 5
               {105, 5, 5, 5},     // 5
               {0, 30, 256, 4},    // 6: a full row band, alone
               {48, 48, 4, 4},     // 7: 3's column runs through it, but 3 has no area
           });
  EXPECT_EQ(overlappingTextures(jam), (std::vector<bool>{true, true, false, false, true, true, false, false}));
}

// The largest sample sheet has 1792 headers, and the result is checked against a plain comparison
// of every pair with area.
TEST_F(SheetTest, OverlapsOfTheLargestSheetAgreeWithComparingEveryPair) {
  samples::makeLargest(jam);
  // Some textures laid over others, so there is something to find.
  for (int i = 0; i < 1792; i += 97) jam.Headers[i].Offset = jam.Headers[(i * 7 + 13) % 1792].Offset;
  std::vector<bool> expected(jam.Headers.size(), false);
  for (std::size_t a = 0; a < jam.Headers.size(); ++a)
    for (std::size_t b = a + 1; b < jam.Headers.size(); ++b) {
      const TextureRect ra = textureRect(jam.Headers[a]), rb = textureRect(jam.Headers[b]);
      if (ra.width > 0 && ra.height > 0 && rb.width > 0 && rb.height > 0 && ra.intersects(rb))
        expected[a] = expected[b] = true;
    }
  EXPECT_EQ(overlappingTextures(jam), expected);
  // Guards against a sheet where the copied corners all landed on zero-area textures, which would
  // leave nothing to find.
  EXPECT_GT(std::count(expected.begin(), expected.end(), true), 0);
}

// In the first case texture 1 fills rows 0 to 7 and texture 2 covers x 0 to 99 in rows 8 to 15, so
// the 50 x 4 texture first fits at (100, 8). At 200 wide it cannot fit in the 156 columns left
// there, so it goes to row 16. Texture 0's own rectangle never blocks it.
TEST_F(SheetTest, FreePlaceIsTheFirstFromTheTopThatFits) {
  struct Case {
    const char* name;
    int height;
    std::vector<TextureRect> rects;  // texture 0 is the one placed
    std::optional<TextureRect> expected;
  };
  const std::vector<Case> cases = {
      {"beside a texture", 32, {{0, 20, 50, 4}, {0, 0, 256, 8}, {0, 8, 100, 8}}, TextureRect{100, 8, 50, 4}},
      {"below it when too wide", 32, {{0, 20, 200, 4}, {0, 0, 256, 8}, {0, 8, 100, 8}}, TextureRect{0, 16, 200, 4}},
      {"its own place counts as free", 32, {{0, 8, 256, 24}, {0, 0, 256, 8}}, TextureRect{0, 8, 256, 24}},
      // The column band right of texture 1 is free down to texture 2, which reaches past the
      // canvas: its part on the canvas blocks.
      {"above a texture partly off the canvas", 16, {{0, 0, 6, 12}, {0, 0, 250, 16}, {250, 12, 40, 8}},
       TextureRect{250, 0, 6, 12}},
      {"a texture partly off the canvas blocks its part on it", 16,
       {{0, 0, 6, 13}, {0, 0, 250, 16}, {250, 12, 40, 8}}, std::nullopt},
      {"taller than the canvas", 32, {{0, 0, 8, 40}}, std::nullopt},
      {"a packed sheet", 16, {{0, 0, 8, 8}, {0, 0, 256, 8}, {8, 8, 248, 8}, {0, 8, 8, 8}}, std::nullopt},
      {"the gap after a packed row", 16, {{0, 0, 8, 8}, {0, 0, 256, 8}, {8, 8, 248, 8}}, TextureRect{0, 8, 8, 8}},
      {"no area", 16, {{0, 0, 0, 8}}, std::nullopt},
  };
  for (const Case& c : cases) {
    make(c.height, c.rects);
    EXPECT_EQ(firstFreePlace(jam, 0), c.expected) << c.name;
  }
}

// The expected pixel is built in the same order the patch must follow: the vacated source is
// filled with kFreeAreaColor first, then target pixels whose source lies on the canvas take the
// old pixel. Where target and source overlap, the carried pixels win. Target pixels whose source
// is off the canvas keep their earlier value.
TEST_F(SheetTest, CarriedPixelsLandAtTheNewPlaceAndTheVacatedAreaIsFilled) {
  struct Case {
    const char* name;
    TextureRect from;
    int toLeft, toTop;
  };
  const std::vector<Case> cases = {
      {"overlapping the old place", {10, 2, 4, 3}, 12, 3},
      {"far away", {0, 0, 5, 2}, 200, 12},
      {"back up and left", {30, 10, 6, 6}, 27, 4},
      {"partly off the right edge", {254, 0, 4, 2}, 250, 0},
      {"partly below the canvas", {100, 14, 3, 4}, 90, 1},
  };
  for (const Case& c : cases) {
    make(16, {});
    const Bitmap before = *jam.Canvas;
    const CanvasPatch patch = carriedPixels(before, c.from, c.toLeft, c.toTop);
    // applyPatch returns the patch that undoes it, and applying that patch restores the canvas
    // exactly.
    const CanvasPatch undo = applyPatch(*jam.Canvas, patch);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) {
        const int sx = x - c.toLeft + c.from.left, sy = y - c.toTop + c.from.top;
        const bool inTarget = x >= c.toLeft && x < c.toLeft + c.from.width && y >= c.toTop && y < c.toTop + c.from.height;
        const bool sourceOnCanvas = sx >= 0 && sx < kCanvasWidth && sy >= 0 && sy < 16;
        const bool inSource = x >= c.from.left && x < c.from.right() && y >= c.from.top && y < c.from.bottom();
        Color expected = before.pixel(x, y);
        if (inSource) expected = kFreeAreaColor;
        if (inTarget && sourceOnCanvas) expected = before.pixel(sx, sy);
        ASSERT_EQ(jam.Canvas->pixel(x, y), expected) << c.name << " at " << x << ", " << y;
      }
    applyPatch(*jam.Canvas, undo);
    EXPECT_EQ(*jam.Canvas, before) << c.name;
  }
}

// Plain numbers are decimal, or hex after $ or 0x. Values up to 1791 read as ids, and 1792 or more
// read as flags. The word flag, in any case, forces flags. Zero flags, values above 0xFFFF,
// reversed ranges, dangling separators and flag glued to other letters are all rejected.
TEST(TextureQuery, ReadsIdsRangesFlagsAndLists) {
  using Kind = TextureQuery::Term::Kind;
  using T = TextureQuery::Term;
  const std::vector<std::pair<std::string, std::optional<std::vector<T>>>> cases = {
      {"42", std::vector<T>{{Kind::Ids, 42, 42}}},
      {"  $2A ", std::vector<T>{{Kind::Ids, 42, 42}}},
      {"0x2a", std::vector<T>{{Kind::Ids, 42, 42}}},
      {"100-200", std::vector<T>{{Kind::Ids, 100, 200}}},
      {"100 - $C8", std::vector<T>{{Kind::Ids, 100, 200}}},
      {"7-7", std::vector<T>{{Kind::Ids, 7, 7}}},
      {"1791", std::vector<T>{{Kind::Ids, 1791, 1791}}},
      {"0x1000", std::vector<T>{{Kind::Flags, 0x1000, 0x1000}}},
      {"1792", std::vector<T>{{Kind::Flags, 1792, 1792}}},
      {"flag 8", std::vector<T>{{Kind::Flags, 8, 8}}},
      {"Flags $1008", std::vector<T>{{Kind::Flags, 0x1008, 0x1008}}},
      {"5, 7-9,flag 2", std::vector<T>{{Kind::Ids, 5, 5}, {Kind::Ids, 7, 9}, {Kind::Flags, 2, 2}}},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-5", std::nullopt},
      {"200-100", std::nullopt},
      {"5-", std::nullopt},
      {"5,", std::nullopt},
      {"flag 0", std::nullopt},
      {"flag 0x10000", std::nullopt},
      {"0x10000", std::nullopt},
      {"flag", std::nullopt},
      {"flagship", std::nullopt},
  };
  for (const auto& [text, terms] : cases) {
    const auto query = parseTextureQuery(text);
    ASSERT_EQ(query.has_value(), terms.has_value()) << '"' << text << '"';
    if (query) {
      EXPECT_EQ(query->terms, *terms) << '"' << text << '"';
    }
  }
}

// Texture i has id and flags from idsAndFlags[i]. A from of -1 starts before the first texture.
// The search skips the start texture and wraps round the end, so it finds the start texture only
// when that is the sole match. -1 means no match.
TEST_F(SheetTest, MatchesAreFoundForwardsAndBackwardsRoundTheEnd) {
  make(64, {{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 8, 8}, {24, 0, 8, 8}, {32, 0, 8, 8}});
  const std::vector<std::pair<int, int>> idsAndFlags = {{300, 0x1000}, {5, 0x1008}, {150, 0}, {5, 0x8}, {1791, 0x2000}};
  for (std::size_t i = 0; i < idsAndFlags.size(); ++i) {
    jam.Headers[i].TextureID = static_cast<std::uint16_t>(idsAndFlags[i].first);
    jam.Headers[i].Flags = static_cast<std::uint16_t>(idsAndFlags[i].second);
  }
  struct Case {
    const char* text;
    int from;
    bool backwards;
    int expected;
  };
  // The flag terms require every bit of the mask. flag 8 matches both 0x1008 and 0x8, while flag
  // $1008 matches only texture 1. A list matches any of its terms: from 4, texture 2 with id 150
  // is the next hit after the wrap.
  const std::vector<Case> cases = {
      {"5", -1, false, 1},       {"5", 1, false, 3},        {"5", 3, false, 1},  // round the end
      {"5", -1, true, 3},        {"5", 1, true, 3},         {"5", 3, true, 1},
      {"100-300", -1, false, 0}, {"100-300", 0, false, 2},  {"100-300", 2, false, 0},
      {"0x1000", -1, false, 0},  {"flag 8", 0, false, 1},   {"flag 8", 1, false, 3},
      {"flag $1008", -1, false, 1}, {"flag $1008", 1, false, 1},  // the only one finds itself again
      {"42", -1, false, -1},     {"0x4000", -1, true, -1},  {"1791, 150", 4, false, 2},
  };
  for (const Case& c : cases) {
    const auto query = parseTextureQuery(c.text);
    ASSERT_TRUE(query) << c.text;
    EXPECT_EQ(nextMatch(jam, *query, c.from, c.backwards), c.expected) << c.text << " from " << c.from;
  }
}

}  // namespace
}  // namespace quarvel
