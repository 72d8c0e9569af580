// Opening the largest sheet the editor allows (768 rows, 1792 textures) as the editor does it
// the first time: load the file, then the first overlay redraw with a renderer that has drawn
// nothing yet; and the load alone. Beside them, Qt loading the same picture from a bitmap file
// that Qt wrote itself. Run the load and Qt's with --benchmark_enable_random_interleaving, so
// that neither meets the allocator in a state the other left behind more often.
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ui/bitmap_image.h"
#include "editor/overlay_renderer.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

struct SheetFiles {
  std::string folder, jam, bmp;

  SheetFiles() {
    samples::CollectingReporter reporter;
    THWJAM sheet(reporter);
    samples::makeLargest(sheet);
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-open-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    jam = folder + "/largest.jam";
    bmp = folder + "/largest.bmp";
    if (!sheet.SaveToFile(jam)) throw std::runtime_error("cannot write the sheet");
    if (!toQImage(*sheet.Canvas).save(QString::fromStdString(bmp), "BMP"))
      throw std::runtime_error("cannot write the bitmap");
  }
  ~SheetFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const SheetFiles& files() {
  static SheetFiles f;
  return f;
}

void BM_OpenAndFirstDraw(benchmark::State& state) {
  const std::string& path = files().jam;
  for (auto _ : state) {
    samples::CollectingReporter reporter;
    THWJAM jam(reporter);
    if (!jam.LoadFromFile(path)) state.SkipWithError("load failed");
    OverlayRenderer renderer;
    QImage image;
    renderer.render(jam, OverlaySettings{}, 0, image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_OpenAndFirstDraw)->Unit(benchmark::kMicrosecond);

void BM_LoadFromFile(benchmark::State& state) {
  const std::string& path = files().jam;
  samples::CollectingReporter reporter;
  for (auto _ : state) {
    THWJAM jam(reporter);
    if (!jam.LoadFromFile(path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(jam.Canvas->scanLine(0));
  }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMicrosecond);

void BM_QImageLoadBmp(benchmark::State& state) {
  const QString path = QString::fromStdString(files().bmp);
  for (auto _ : state) {
    QImage image(path, "BMP");
    if (image.isNull()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_QImageLoadBmp)->Unit(benchmark::kMicrosecond);

}  // namespace
