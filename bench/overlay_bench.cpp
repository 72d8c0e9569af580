// The canvas view's full redraw: the canvas copied into the display image, then the frame and
// ID of every texture, for the largest sheet the editor allows (768 rows, 1792 textures), grid
// on; beside the bare canvas copy that every redraw starts with.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "ui/bitmap_image.h"
#include "editor/overlay_renderer.h"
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

void BM_BareCanvasCopy(benchmark::State& state) {
  const THWJAM& jam = largest();
  QImage image;
  for (auto _ : state) {
    copyToImage(*jam.Canvas, image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.sizeInBytes());
}
BENCHMARK(BM_BareCanvasCopy)->Unit(benchmark::kMicrosecond);

// The argument is the screen's device pixel ratio: at 2, four device pixels per canvas pixel and
// labels drawn at twice the size.
void BM_DrawOverlay(benchmark::State& state) {
  const THWJAM& jam = largest();
  const int ratio = static_cast<int>(state.range(0));
  OverlayRenderer renderer;
  OverlaySettings settings;  // grid on, the default colours
  QImage image;
  renderer.render(jam, settings, 0, image, ratio);  // the digits' glyphs are made once
  for (auto _ : state) {
    renderer.render(jam, settings, static_cast<int>(state.iterations() % 1792), image, ratio);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * jam.TextureCount);
}
BENCHMARK(BM_DrawOverlay)->ArgName("ratio")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_DrawOverlayFirstTime(benchmark::State& state) {
  // The first redraw with a new renderer also measures the labels' font and draws the digits'
  // glyphs, once for each sub-pixel position the labels need.
  const THWJAM& jam = largest();
  QImage image;
  for (auto _ : state) {
    OverlayRenderer renderer;
    renderer.render(jam, OverlaySettings{}, 0, image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DrawOverlayFirstTime)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Widgets, for the benchmarks that drive the editor window.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
