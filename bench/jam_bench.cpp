// The JAM codec and document on the largest sheet the editor allows (768 rows, 1792 textures).
// Every figure is in bytes of the decoded word sequence per second, so the codec compares
// directly with memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "jam/hwjam.h"
#include "jam/rle.h"
#include "platform/file_io.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

// Built once: the largest sheet, its encoded file, and its decoded words as the reference each
// codec benchmark checks its output against.
struct Largest {
  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
  std::vector<std::uint8_t> file;
  std::vector<std::uint16_t> words;  // the decoded sequence: headers, then pixels
  std::string folder;
  std::string path;

  Largest() {
    samples::makeLargest(jam);
    file = jam.encodeFile();
    // 16 words per texture header plus 256 per canvas row: 1792 × 16 + 768 × 256 = 28672 + 196608
    // = 225280 words.
    words.assign(static_cast<std::size_t>(jam.TextureCount) * 16 + static_cast<std::size_t>(jam.CanvasHeight) * 256, 0);
    rle::MemorySource src(stream());
    // The decoder must fill every word; a short result means the document's own file is
    // incomplete, and setup stops.
    if (!rle::decode(src, std::span<std::uint16_t>(words)).complete) throw std::logic_error("own file incomplete");
    rle::wordsToHostOrder(words);

    std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    path = folder + "/largest.jam";
    // The file on disk serves only BM_LoadFromFile.
    writeFileAtomically(path, file);
  }
  ~Largest() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The run-length code starts after the file's first 8 bytes; decoding reads from here and the
  // encoder's output is compared with it.
  std::span<const std::uint8_t> stream() const { return std::span(file).subspan(8); }
  // Two bytes per word: 225280 words give 450560 bytes per iteration.
  std::int64_t decodedBytes() const { return static_cast<std::int64_t>(words.size() * 2); }
};

// Made on first call, which each benchmark makes before its timed loop, so setup is never timed;
// the destructor removes the folder at exit.
Largest& largest() {
  static Largest sheet;
  return sheet;
}

// Every rate counts decoded bytes, so all compare with BM_Memcpy; file_bytes shows the encoded
// size.
void finish(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * largest().decodedBytes());
  state.counters["file_bytes"] = static_cast<double>(largest().file.size());
}

void BM_Memcpy(benchmark::State& state) {
  const Largest& sheet = largest();
  std::vector<std::uint16_t> copy(sheet.words.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), sheet.words.data(), sheet.words.size() * 2);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  finish(state);
}
BENCHMARK(BM_Memcpy);

void BM_Decode(benchmark::State& state) {
  const Largest& sheet = largest();
  std::vector<std::uint16_t> words(sheet.words.size());
  for (auto _ : state) {
    // A fresh source each pass, since decoding consumes it.
    rle::MemorySource src(sheet.stream());
    benchmark::DoNotOptimize(rle::decode(src, std::span<std::uint16_t>(words)));
    benchmark::ClobberMemory();
  }
  if (words != sheet.words) state.SkipWithError("decode gave other words");
  finish(state);
}
BENCHMARK(BM_Decode);

void BM_Encode(benchmark::State& state) {
  const Largest& sheet = largest();
  std::vector<std::uint8_t> out;
  // Twice the file's size, so the timed encode does not grow the buffer; clear keeps this
  // capacity.
  out.reserve(sheet.file.size() * 2);
  for (auto _ : state) {
    out.clear();
    rle::encode(sheet.words, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (!std::equal(out.begin(), out.end(), sheet.stream().begin(), sheet.stream().end()))
    state.SkipWithError("encode gave other bytes");
  finish(state);
}
BENCHMARK(BM_Encode);

void BM_LoadFromFile(benchmark::State& state) {
  Largest& sheet = largest();
  for (auto _ : state) {
    // A new document per pass, so each load starts empty; the reporter is shared.
    THWJAM jam(sheet.reporter);
    if (!jam.LoadFromFile(sheet.path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(jam.Canvas.get());
  }
  finish(state);
}
BENCHMARK(BM_LoadFromFile);

// The whole file in memory: words from headers and canvas, then the code.
void BM_EncodeFile(benchmark::State& state) {
  const Largest& sheet = largest();
  for (auto _ : state) benchmark::DoNotOptimize(sheet.jam.encodeFile());
  finish(state);
}
BENCHMARK(BM_EncodeFile);

// Includes flushing the file to the disk before it replaces the old one.
void BM_SaveToFile(benchmark::State& state) {
  const Largest& sheet = largest();
  const std::string target = sheet.folder + "/saved.jam";
  // Each pass replaces the same target, so later saves also replace an existing file.
  for (auto _ : state)
    if (!sheet.jam.SaveToFile(target)) state.SkipWithError("save failed");
  finish(state);
}
BENCHMARK(BM_SaveToFile);

}  // namespace
