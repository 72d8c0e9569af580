#include "jam/texture_packer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <functional>


namespace quarvel {

namespace {

struct Rect {
  int x, y, w, h;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool contains(const Rect& o) const {
    return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
  }
  bool intersects(const Rect& o) const {
    return o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom();
  }
};

// Where a rectangle goes among the free ones: the lowest bottom edge, then the leftmost, which
// fills the canvas from the top. (The fitting rules, best short side or best area, pack worse
// here: in a canvas taller than the packing they scatter pieces over its whole height.)
struct Score {
  long long bottom = LLONG_MAX;
  long long left = LLONG_MAX;
  bool operator<(const Score& o) const { return bottom != o.bottom ? bottom < o.bottom : left < o.left; }
};

class MaxRects {
 public:
  MaxRects(int width, int height) { free_.push_back({0, 0, width, height}); }

  // Places a w x h rectangle; false when no free rectangle holds it.
  bool place(int w, int h, PackPosition& at) {
    Score best;
    const Rect* chosen = nullptr;
    for (const Rect& f : free_) {
      if (f.w < w || f.h < h) continue;
      const Score s{f.y + h, f.x};
      if (s < best) {
        best = s;
        chosen = &f;
      }
    }
    if (!chosen) return false;
    const Rect used{chosen->x, chosen->y, w, h};
    at = {used.x, used.y};
    split(used);
    return true;
  }

 private:
  // Every free rectangle the placed one cuts into gives up to four largest pieces around it.
  void split(const Rect& used) {
    fresh_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < free_.size(); ++i) {
      const Rect f = free_[i];
      if (!f.intersects(used)) {
        free_[kept++] = f;
        continue;
      }
      if (used.x > f.x) fresh_.push_back({f.x, f.y, used.x - f.x, f.h});
      if (used.right() < f.right()) fresh_.push_back({used.right(), f.y, f.right() - used.right(), f.h});
      if (used.y > f.y) fresh_.push_back({f.x, f.y, f.w, used.y - f.y});
      if (used.bottom() < f.bottom()) fresh_.push_back({f.x, used.bottom(), f.w, f.bottom() - used.bottom()});
    }
    free_.resize(kept);
    // A new piece inside another free rectangle adds nothing. Old rectangles never lie inside a
    // new piece: each piece lies inside an old rectangle, which would have held it already.
    for (std::size_t i = 0; i < fresh_.size(); ++i) {
      const Rect& r = fresh_[i];
      bool inside = std::any_of(free_.begin(), free_.begin() + static_cast<std::ptrdiff_t>(kept),
                                [&](const Rect& f) { return f.contains(r); });
      for (std::size_t j = 0; j < fresh_.size() && !inside; ++j) {
        if (j == i || !fresh_[j].contains(r)) continue;
        // Of two equal pieces keep the first.
        inside = !r.contains(fresh_[j]) || j < i;
      }
      if (!inside) free_.push_back(r);
    }
  }

  std::vector<Rect> free_;
  std::vector<Rect> fresh_;
};

using Order = std::function<bool(const PackSize&, const PackSize&)>;

// Best-fit skyline packing (Burke, Kendall and Whitwell): the canvas's filled part is kept as its
// upper outline; the lowest stretch of it takes the widest piece that fits its width (the
// tallest of those), placed against its taller neighbour or at its left; a stretch no piece
// fits is raised to its lower neighbour, the area below it lost. Returns the rows used, or -1
// beyond maxRows.
int bestFitSkyline(std::span<const PackSize> sizes, const std::vector<std::size_t>& placed, int canvasWidth,
                   int maxRows, bool besideTaller, std::vector<PackPosition>& positions) {
  // Pieces by width, each list ordered so its back is the tallest.
  std::vector<std::vector<std::size_t>> byWidth(static_cast<std::size_t>(canvasWidth) + 1);
  for (std::size_t i : placed) byWidth[static_cast<std::size_t>(sizes[i].width)].push_back(i);
  for (auto& list : byWidth)
    std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) { return sizes[a].height < sizes[b].height; });

  struct Segment {
    int x, width, y;
  };
  std::vector<Segment> line{{0, canvasWidth, 0}};
  std::size_t left = placed.size();
  int rows = 0;
  while (left > 0) {
    std::size_t low = 0;
    for (std::size_t k = 1; k < line.size(); ++k)
      if (line[k].y < line[low].y) low = k;
    const Segment gap = line[low];
    int w = gap.width;
    while (w > 0 && byWidth[static_cast<std::size_t>(w)].empty()) --w;
    if (w == 0) {
      // Nothing fits: raise the stretch to its lower neighbour and join them.
      const int leftY = low > 0 ? line[low - 1].y : INT_MAX, rightY = low + 1 < line.size() ? line[low + 1].y : INT_MAX;
      if (leftY <= rightY) {
        line[low - 1].width += gap.width;
        line.erase(line.begin() + static_cast<std::ptrdiff_t>(low));
        if (low < line.size() && line[low].y == line[low - 1].y) {
          line[low - 1].width += line[low].width;
          line.erase(line.begin() + static_cast<std::ptrdiff_t>(low));
        }
      } else {
        line[low + 1].x = gap.x;
        line[low + 1].width += gap.width;
        line.erase(line.begin() + static_cast<std::ptrdiff_t>(low));
      }
      continue;
    }
    const std::size_t piece = byWidth[static_cast<std::size_t>(w)].back();
    byWidth[static_cast<std::size_t>(w)].pop_back();
    --left;
    const int h = sizes[piece].height;
    const int leftY = low > 0 ? line[low - 1].y : INT_MAX, rightY = low + 1 < line.size() ? line[low + 1].y : INT_MAX;
    const bool atRight = besideTaller && rightY > leftY && w < gap.width;
    const int x = atRight ? gap.x + gap.width - w : gap.x;
    positions[piece] = {x, gap.y};
    rows = std::max(rows, gap.y + h);
    if (rows > maxRows) return -1;
    // The stretch splits into the piece's top and what is left beside it.
    const Segment top{x, w, gap.y + h};
    std::vector<Segment> parts;
    if (atRight) {
      parts = {{gap.x, gap.width - w, gap.y}, top};
    } else if (w < gap.width) {
      parts = {top, {gap.x + w, gap.width - w, gap.y}};
    } else {
      parts = {top};
    }
    line.erase(line.begin() + static_cast<std::ptrdiff_t>(low));
    line.insert(line.begin() + static_cast<std::ptrdiff_t>(low), parts.begin(), parts.end());
    // Neighbours at one height become one stretch.
    for (std::size_t k = line.size() - 1; k > 0; --k)
      if (line[k].y == line[k - 1].y) {
        line[k - 1].width += line[k].width;
        line.erase(line.begin() + static_cast<std::ptrdiff_t>(k));
      }
  }
  return rows;
}

}  // namespace

int packLowerBound(std::span<const PackSize> sizes, int canvasWidth) {
  long long area = 0;
  int tallest = 0;
  for (const PackSize& s : sizes) {
    area += static_cast<long long>(s.width) * s.height;
    if (s.width > 0) tallest = std::max(tallest, s.height);
  }
  const long long byArea = canvasWidth > 0 ? (area + canvasWidth - 1) / canvasWidth : 0;
  return static_cast<int>(std::max<long long>(byArea, tallest));
}

std::optional<PackResult> packRectangles(std::span<const PackSize> sizes, int canvasWidth, int maxRows,
                                         std::size_t* unplaced) {
  std::vector<std::size_t> placed;  // the sizes with an area; the rest stay at (0, 0)
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const PackSize& s = sizes[i];
    if (s.width <= 0 || s.height <= 0) continue;
    if (s.width > canvasWidth || s.height > maxRows) {
      if (unplaced) *unplaced = i;
      return std::nullopt;
    }
    placed.push_back(i);
  }
  PackResult best;
  best.positions.assign(sizes.size(), PackPosition{});
  if (placed.empty()) return best;

  const int bound = packLowerBound(sizes, canvasWidth);
  // Tall pieces first, and wide pieces first; ties keep the given order. (Largest area or
  // longest side first never did better on our sets, and scatter small pieces slowly.)
  const std::array<Order, 2> orders{
      Order([](const PackSize& a, const PackSize& b) {
        return a.height != b.height ? a.height > b.height : a.width > b.width;
      }),
      Order([](const PackSize& a, const PackSize& b) {
        return a.width != b.width ? a.width > b.width : a.height > b.height;
      }),
  };
  std::vector<std::vector<std::size_t>> sorted;
  for (const Order& before : orders) {
    sorted.push_back(placed);
    std::stable_sort(sorted.back().begin(), sorted.back().end(),
                     [&](std::size_t a, std::size_t b) { return before(sizes[a], sizes[b]); });
  }
  // One packing of the sizes in the order into binRows rows; its rows, or -1 when
  // something found no place.
  std::vector<PackPosition> positions(sizes.size());
  const auto attempt = [&](const std::vector<std::size_t>& order, int binRows) {
    MaxRects bin(canvasWidth, binRows);
    int rows = 0;
    for (std::size_t i : order) {
      PackPosition at;
      if (!bin.place(sizes[i].width, sizes[i].height, at)) {
        if (unplaced) *unplaced = i;
        return -1;
      }
      positions[i] = at;
      rows = std::max(rows, at.top + sizes[i].height);
    }
    return rows;
  };
  bool found = false;
  const auto keep = [&](int rows) {
    if (rows < 0 || (found && rows >= best.rowsUsed)) return false;
    found = true;
    best.rowsUsed = rows;
    for (std::size_t i : placed) best.positions[i] = positions[i];
    return true;
  };

  // Filling from the top, lowest place first, packs well and fast in a canvas of any height.
  for (const auto& order : sorted) {
    keep(attempt(order, found ? best.rowsUsed - 1 : maxRows));
    if (found && best.rowsUsed <= bound) return best;
  }

  // The best-fit skyline packer picks pieces for places instead of places for pieces, which
  // wins where many small pieces must fill the gaps the large ones leave.
  for (bool besideTaller : {true, false}) {
    keep(bestFitSkyline(sizes, placed, canvasWidth, found ? best.rowsUsed - 1 : maxRows, besideTaller, positions));
    if (found && best.rowsUsed <= bound) return best;
  }
  if (!found) return std::nullopt;
  return best;
}

}  // namespace quarvel
