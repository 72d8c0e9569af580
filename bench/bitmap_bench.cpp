// Reading and writing a 256 x 768 bitmap file (the largest canvas) at 24 and at 16 bits (5-6-5):
// our codec beside QImage loading and saving the very same file, in the same run.
//
// Writes are compared two ways, since the flush to the disk dominates and varies with the
// disk's load: our export (a temporary file flushed to the disk, then renamed) beside Qt saving
// through QSaveFile, which also flushes and renames; and our encoding plus a plain write beside
// QImage's plain save.
#include <QImage>
#include <QSaveFile>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/bitmap_file.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

struct Files {
  Bitmap canvas24, canvas565;
  std::string folder;

  Files() {
    samples::CollectingReporter reporter;
    THWJAM jam(reporter);
    samples::makeLargest(jam);
    canvas24 = *jam.Canvas;
    canvas565 = canvas24;
    canvas565.setPixelFormat(PixelFormat::Rgb565);
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    saveBitmapFile(path(24), canvas24);
    saveBitmapFile(path(16), canvas565);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  const Bitmap& bitmap(std::int64_t bits) const { return bits == 24 ? canvas24 : canvas565; }
  std::string path(std::int64_t bits) const { return folder + "/canvas" + std::to_string(bits) + ".bmp"; }
};

Files& files() {
  static Files f;
  return f;
}

void finish(benchmark::State& state) {
  const auto bytes = std::filesystem::file_size(files().path(state.range(0)));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_OurRead(benchmark::State& state) {
  const std::string path = files().path(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(loadBitmapFile(path));
  if (loadBitmapFile(path).bitmap != files().bitmap(state.range(0))) state.SkipWithError("read other pixels");
  finish(state);
}
BENCHMARK(BM_OurRead)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_QImageRead(benchmark::State& state) {
  const QString path = QString::fromStdString(files().path(state.range(0)));
  for (auto _ : state) {
    QImage image;
    if (!image.load(path, "BMP")) state.SkipWithError("Qt did not read the file");
    benchmark::DoNotOptimize(image.constBits());
  }
  finish(state);
}
BENCHMARK(BM_QImageRead)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_OurWritePlain(benchmark::State& state) {
  const Bitmap& bitmap = files().bitmap(state.range(0));
  const std::string target = files().folder + "/ours-plain.bmp";
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = encodeBmp(bitmap);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) state.SkipWithError("write failed");
  }
  finish(state);
}
BENCHMARK(BM_OurWritePlain)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OurWriteSafe(benchmark::State& state) {
  const Bitmap& bitmap = files().bitmap(state.range(0));
  const std::string target = files().folder + "/ours.bmp";
  for (auto _ : state) saveBitmapFile(target, bitmap);
  finish(state);
}
BENCHMARK(BM_OurWriteSafe)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Qt writes no 16-bit bitmaps: the 5-6-5 file, loaded, is saved as Qt saves it (24 bits).
QImage qtLoaded(benchmark::State& state) {
  QImage image;
  if (!image.load(QString::fromStdString(files().path(state.range(0))), "BMP")) state.SkipWithError("Qt did not read");
  return image;
}

void BM_QImageWriteSafe(benchmark::State& state) {
  const QImage image = qtLoaded(state);
  const QString target = QString::fromStdString(files().folder + "/qt-safe.bmp");
  for (auto _ : state) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit())
      state.SkipWithError("Qt did not write");
  }
  finish(state);
}
BENCHMARK(BM_QImageWriteSafe)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QImageWritePlain(benchmark::State& state) {
  const QImage image = qtLoaded(state);
  const QString target = QString::fromStdString(files().folder + "/qt.bmp");
  for (auto _ : state)
    if (!image.save(target, "BMP")) state.SkipWithError("Qt did not write");
  finish(state);
}
BENCHMARK(BM_QImageWritePlain)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
