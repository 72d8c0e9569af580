// How textures lie together on the largest sheet the editor allows (768 rows, 1792 textures):
// finding the overlapping ones, as every redraw with the overlap marks on does, and the first
// free place for a texture.
#include <benchmark/benchmark.h>

#include "jam/texture_layout.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

const THWJAM& largest() {
  static samples::CollectingReporter reporter;
  static THWJAM jam = [] {
    THWJAM j(reporter);
    samples::makeLargest(j);
    return j;
  }();
  return jam;
}

// The largest sheet with every eighth texture laid over another one.
const THWJAM& largestWithOverlaps() {
  static samples::CollectingReporter reporter;
  static THWJAM jam = [] {
    THWJAM j(reporter);
    samples::makeLargest(j);
    for (std::size_t i = 0; i < j.Headers.size(); i += 8) j.Headers[i].Offset = j.Headers[(i * 5 + 3) % j.Headers.size()].Offset;
    return j;
  }();
  return jam;
}

void overlaps(benchmark::State& state, const THWJAM& jam) {
  for (auto _ : state) {
    auto marks = overlappingTextures(jam);
    benchmark::DoNotOptimize(marks);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(jam.Headers.size()));
}

void BM_OverlappingTextures(benchmark::State& state) { overlaps(state, largest()); }
BENCHMARK(BM_OverlappingTextures)->Unit(benchmark::kMicrosecond);

void BM_OverlappingTexturesMany(benchmark::State& state) { overlaps(state, largestWithOverlaps()); }
BENCHMARK(BM_OverlappingTexturesMany)->Unit(benchmark::kMicrosecond);

void BM_FirstFreePlace(benchmark::State& state) {
  const THWJAM& jam = largest();
  for (auto _ : state) {
    auto place = firstFreePlace(jam, 0);
    benchmark::DoNotOptimize(place);
  }
}
BENCHMARK(BM_FirstFreePlace)->Unit(benchmark::kMicrosecond);

}  // namespace
