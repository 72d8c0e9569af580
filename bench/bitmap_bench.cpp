// Reading and writing a 256 x 768 bitmap file (the largest canvas) at 24 and at 16 bits (5-6-5),
// and the same picture as a PNG: our codecs beside QImage loading and saving the very same file,
// in the same run.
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

#include "image/bitmap_file.h"
#include "image/bmp_codec.h"
#include "platform/file_io.h"
#include "image/png_codec.h"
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
    saveBitmapFile(pngPath(), canvas24);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  const Bitmap& bitmap(std::int64_t bits) const { return bits == 24 ? canvas24 : canvas565; }
  std::string path(std::int64_t bits) const { return folder + "/canvas" + std::to_string(bits) + ".bmp"; }
  std::string pngPath() const { return folder + "/canvas.png"; }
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

// Qt loading a file, and saving what it loaded through QSaveFile (safe) or plainly.
QImage qtLoaded(benchmark::State& state, const std::string& path, const char* format) {
  QImage image;
  if (!image.load(QString::fromStdString(path), format)) state.SkipWithError("Qt did not read");
  return image;
}

void qtWrite(benchmark::State& state, const QImage& image, const std::string& target, const char* format, bool safe) {
  const QString name = QString::fromStdString(target);
  for (auto _ : state) {
    if (!safe) {
      if (!image.save(name, format)) state.SkipWithError("Qt did not write");
      continue;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit())
      state.SkipWithError("Qt did not write");
  }
}

// Qt writes no 16-bit bitmaps: the 5-6-5 file, loaded, is saved as Qt saves it (24 bits).
void BM_QImageWriteSafe(benchmark::State& state) {
  qtWrite(state, qtLoaded(state, files().path(state.range(0)), "BMP"), files().folder + "/qt-safe.bmp", "BMP", true);
  finish(state);
}
BENCHMARK(BM_QImageWriteSafe)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QImageWritePlain(benchmark::State& state) {
  qtWrite(state, qtLoaded(state, files().path(state.range(0)), "BMP"), files().folder + "/qt.bmp", "BMP", false);
  finish(state);
}
BENCHMARK(BM_QImageWritePlain)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)->UseRealTime();

// PNG: the canvas written by us at our level; both read that file. Rates count the picture's
// 24-bit pixel bytes, the same for every level.
void pngFinish(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(files().canvas24.bytesPerLine()) *
                          files().canvas24.height());
}

void BM_OurPngRead(benchmark::State& state) {
  const std::string path = files().pngPath();
  for (auto _ : state) benchmark::DoNotOptimize(loadBitmapFile(path));
  if (loadBitmapFile(path).bitmap != files().canvas24) state.SkipWithError("read other pixels");
  pngFinish(state);
}
BENCHMARK(BM_OurPngRead)->Unit(benchmark::kMicrosecond);

void BM_QImagePngRead(benchmark::State& state) {
  const QString path = QString::fromStdString(files().pngPath());
  for (auto _ : state) {
    QImage image;
    if (!image.load(path, "PNG")) state.SkipWithError("Qt did not read the file");
    benchmark::DoNotOptimize(image.constBits());
  }
  pngFinish(state);
}
BENCHMARK(BM_QImagePngRead)->Unit(benchmark::kMicrosecond);

// Our encoding plus a plain write at zlib levels 1 to 9 (argument), with the file's size.
void BM_OurPngWritePlain(benchmark::State& state) {
  const std::string target = files().folder + "/ours-plain.png";
  std::size_t size = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = encodePng(files().canvas24, static_cast<int>(state.range(0)));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) state.SkipWithError("write failed");
    size = bytes.size();
  }
  state.counters["file_bytes"] = static_cast<double>(size);
  pngFinish(state);
}
BENCHMARK(BM_OurPngWritePlain)->DenseRange(1, 9, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OurPngWriteSafe(benchmark::State& state) {
  const std::string target = files().folder + "/ours.png";
  for (auto _ : state) saveBitmapFile(target, files().canvas24);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
  pngFinish(state);
}
BENCHMARK(BM_OurPngWriteSafe)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QImagePngWritePlain(benchmark::State& state) {
  const std::string target = files().folder + "/qt.png";
  qtWrite(state, qtLoaded(state, files().pngPath(), "PNG"), target, "PNG", false);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
  pngFinish(state);
}
BENCHMARK(BM_QImagePngWritePlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QImagePngWriteSafe(benchmark::State& state) {
  qtWrite(state, qtLoaded(state, files().pngPath(), "PNG"), files().folder + "/qt-safe.png", "PNG", true);
  pngFinish(state);
}
BENCHMARK(BM_QImagePngWriteSafe)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
