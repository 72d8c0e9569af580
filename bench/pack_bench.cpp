// The texture packer on generated sets, beside stb_rect_pack's skyline packer on the same sets:
// the time to pack, and as counters the rows used, the lower bound ceil(sum w*h / 256) (or the
// tallest texture), our rows over that bound in percent, and the rows of stb's best heuristic.
#include <benchmark/benchmark.h>

#include <stb_rect_pack.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "jam/texture_packer.h"

namespace {

using quarvel::PackSize;

constexpr int kWidth = 256;
constexpr int kRows = 768;

struct TextureSet {
  std::string name;
  std::vector<PackSize> sizes;
};

// Sets filling about fill rows of area; every set made from a fixed seed, so runs compare.
std::vector<PackSize> upTo(int fillRows, std::mt19937& rng, PackSize (*next)(std::mt19937&)) {
  std::vector<PackSize> sizes;
  long long area = 0;
  while (area < static_cast<long long>(fillRows) * kWidth) {
    const PackSize s = next(rng);
    sizes.push_back(s);
    area += static_cast<long long>(s.width) * s.height;
  }
  return sizes;
}

const std::vector<TextureSet>& sets() {
  static const std::vector<TextureSet> all = [] {
    std::vector<TextureSet> v;
    v.push_back({"all64", std::vector<PackSize>(44, PackSize{64, 64})});
    std::mt19937 rng(19);
    v.push_back({"pow2mix", upTo(600, rng, [](std::mt19937& r) {
                   const int sides[] = {8, 16, 32, 64, 128, 256};
                   // Small sides more often than large ones, as on real sheets.
                   std::discrete_distribution<int> pick({6, 6, 5, 4, 2, 1});
                   return PackSize{sides[pick(r)], sides[pick(r)]};
                 })});
    v.push_back({"stripsAndSquares", upTo(620, rng, [](std::mt19937& r) {
                   // Kerbs, fences, banners as wide strips; signs, lights, decals as small squares.
                   if (std::uniform_int_distribution<int>(0, 3)(r) == 0) {
                     const int widths[] = {256, 192, 128, 96};
                     return PackSize{widths[std::uniform_int_distribution<int>(0, 3)(r)],
                                     std::uniform_int_distribution<int>(4, 24)(r)};
                   }
                   const int side = std::uniform_int_distribution<int>(2, 12)(r) * 4;
                   return PackSize{side, side + 4 * std::uniform_int_distribution<int>(-1, 1)(r)};
                 })});
    std::vector<PackSize> small;
    for (int i = 0; i < 1792; ++i)
      small.push_back({std::uniform_int_distribution<int>(6, 14)(rng), std::uniform_int_distribution<int>(6, 14)(rng)});
    v.push_back({"small1792", small});
    return v;
  }();
  return all;
}

// Rows stb's skyline packer uses with one heuristic, or -1 when it does not place them all. Its
// canvas is far taller than a sheet, so its rows show even where they would not fit on one.
int stbRows(const std::vector<PackSize>& sizes, int heuristic, std::vector<stbrp_rect>& rects,
            std::vector<stbrp_node>& nodes) {
  rects.resize(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i)
    rects[i] = stbrp_rect{static_cast<int>(i), sizes[i].width, sizes[i].height, 0, 0, 0};
  nodes.resize(kWidth);
  stbrp_context ctx;
  stbrp_init_target(&ctx, kWidth, 32767, nodes.data(), kWidth);
  stbrp_setup_heuristic(&ctx, heuristic);
  if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) return -1;
  int rows = 0;
  for (const stbrp_rect& r : rects) rows = std::max(rows, r.y + r.h);
  return rows;
}

int bestStbRows(const std::vector<PackSize>& sizes) {
  std::vector<stbrp_rect> rects;
  std::vector<stbrp_node> nodes;
  int best = -1;
  for (int h : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
    const int rows = stbRows(sizes, h, rects, nodes);
    if (rows >= 0 && (best < 0 || rows < best)) best = rows;
  }
  return best;
}

void BM_Packer(benchmark::State& state) {
  const TextureSet& set = sets()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(set.name + " (" + std::to_string(set.sizes.size()) + " textures)");
  int rows = 0;
  for (auto _ : state) {
    const auto result = quarvel::packRectangles(set.sizes, kWidth, kRows);
    if (!result) throw std::logic_error("the set does not fit");
    rows = result->rowsUsed;
    benchmark::DoNotOptimize(rows);
  }
  const int bound = quarvel::packLowerBound(set.sizes, kWidth);
  state.counters["rows"] = rows;
  state.counters["bound"] = bound;
  state.counters["over_bound_pct"] = 100.0 * (rows - bound) / bound;
  state.counters["stb_rows"] = bestStbRows(set.sizes);
}

void BM_StbSkyline(benchmark::State& state) {
  const TextureSet& set = sets()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(set.name + " (" + std::to_string(set.sizes.size()) + " textures)");
  std::vector<stbrp_rect> rects;
  std::vector<stbrp_node> nodes;
  int rows = 0;
  for (auto _ : state) {
    rows = stbRows(set.sizes, STBRP_HEURISTIC_Skyline_BL_sortHeight, rects, nodes);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
  state.counters["bound"] = quarvel::packLowerBound(set.sizes, kWidth);
}

BENCHMARK(BM_Packer)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbSkyline)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
