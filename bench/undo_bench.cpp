// Undo and redo on the largest sheet the editor allows (768 rows, 1792 textures): the delete of a
// 256 x 768 texture and a canvas-height change 768 -> 0 -> 768, each undo or redo timed alone;
// once for the document alone (the step replaying its change) and once through the editor
// window, which also redraws the picture and brings the tree up to date. Beside them, the memory
// that 100 steps hold (under the history's byte cap): deletes of a whole-canvas texture of random pixels, of one of the
// example sheet's pictures, and canvas-height changes.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QTemporaryDir>
#include <malloc.h>

#include "document/document_commands.h"
#include "editor/Quarvel2Global.h"
#include "editor/Quarvel2Main.h"
#include "no_questions_host.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

samples::CollectingReporter reporter;

// The largest sheet with one more texture that covers the whole canvas.
void makeSheet(THWJAM& jam) {
  samples::makeLargest(jam);
  THWJAM_HEADER whole;
  whole.Width = 256;
  whole.Height = 768;
  whole.TextureID = 1000;
  jam.Headers.push_back(whole);
  jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size());
}

struct Document {
  JamDocument document;
  Document() {
    auto jam = std::make_unique<THWJAM>(reporter);
    makeSheet(*jam);
    document.reset(std::move(jam), "largest.jam");
  }
  THWJAM& jam() { return *document.jam(); }
  void deleteWholeCanvasTexture() { document.push(std::make_unique<DeleteTextureCommand>(jam().TextureCount - 1)); }
  void setHeight(int height) { document.push(std::make_unique<CanvasHeightCommand>(height)); }
};

// Times one of every two stack moves: undo (redo untimed) or redo (undo untimed).
void timeOneDirection(benchmark::State& state, QUndoStack& stack, int steps, bool timeUndo) {
  for (auto _ : state) {
    if (!timeUndo) state.PauseTiming();
    for (int i = 0; i < steps; ++i) stack.undo();
    if (!timeUndo) state.ResumeTiming();
    if (timeUndo) state.PauseTiming();
    for (int i = 0; i < steps; ++i) stack.redo();
    if (timeUndo) state.ResumeTiming();
  }
}

void BM_DocumentDeleteTexture(benchmark::State& state) {
  Document doc;
  doc.deleteWholeCanvasTexture();
  timeOneDirection(state, doc.document.stack(), 1, state.range(0) == 0);
}
BENCHMARK(BM_DocumentDeleteTexture)->ArgName("redo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DocumentCanvasHeight768To0To768(benchmark::State& state) {
  Document doc;
  doc.setHeight(0);
  doc.setHeight(768);
  // Each iteration moves over both steps; the figure is per step.
  timeOneDirection(state, doc.document.stack(), 2, state.range(0) == 0);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DocumentCanvasHeight768To0To768)->ArgName("redo")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same through the editor window: its Undo and Redo commands, with the picture redrawn and
// the tree brought up to date (one texture's nodes after a delete, one node after a height change).
struct Editor {
  QTemporaryDir dir;
  Quarvel2Global state;
  NoQuestionsHost host;
  TFQuarvel2 window{state, host, {}, nullptr};

  Editor() {
    THWJAM jam(reporter);
    makeSheet(jam);
    const QString path = dir.filePath("largest.jam");
    jam.SaveToFile(path.toStdString());
    window.OpenDocument(path);
  }
  void push(std::unique_ptr<DocumentCommand> command) { window.document().push(std::move(command)); }
};

void timeEditor(benchmark::State& state, Editor& editor, int steps, bool timeUndo) {
  for (auto _ : state) {
    if (!timeUndo) state.PauseTiming();
    for (int i = 0; i < steps; ++i) editor.window.Undo1->trigger();
    if (!timeUndo) state.ResumeTiming();
    if (timeUndo) state.PauseTiming();
    for (int i = 0; i < steps; ++i) editor.window.Redo1->trigger();
    if (timeUndo) state.ResumeTiming();
  }
}

void BM_EditorDeleteTexture(benchmark::State& state) {
  Editor editor;
  editor.push(std::make_unique<DeleteTextureCommand>(editor.window.document().jam()->TextureCount - 1));
  timeEditor(state, editor, 1, state.range(0) == 0);
}
BENCHMARK(BM_EditorDeleteTexture)->ArgName("redo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EditorCanvasHeight768To0To768(benchmark::State& state) {
  Editor editor;
  editor.push(std::make_unique<CanvasHeightCommand>(0));
  editor.push(std::make_unique<CanvasHeightCommand>(768));
  timeEditor(state, editor, 2, state.range(0) == 0);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EditorCanvasHeight768To0To768)->ArgName("redo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The canvas a whole-canvas texture is deleted from, again and again: random 5-6-5 pixels, or
// the example sheet's picture (as opened from its file) repeated down the 768 rows.
Bitmap deletedPixels(bool random) {
  Bitmap canvas(kCanvasWidth, 768, PixelFormat::Rgb24);
  if (random) {
    std::uint32_t seed = 21;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        canvas.setPixel(x, y, Word565ToColor(static_cast<std::uint16_t>(seed >> 16)));
      }
    return canvas;
  }
  THWJAM example(reporter);
  samples::makeExample(example);
  THWJAM opened(reporter);
  opened.LoadFromBytes(example.encodeFile());
  const Bitmap& picture = *opened.Canvas;
  for (int y = 0; y < canvas.height(); y += picture.height())
    copyRect(picture, 0, 0, picture.width(), picture.height(), canvas, 0, y);
  return canvas;
}

// Heap held by 100 steps: what the steps report, and what the allocator says they took (its
// heap and its mapped blocks, where large ones go).
void BM_MemoryOf100Steps(benchmark::State& state) {
  enum { RandomDeletes, TypicalDeletes, Heights };
  const auto kind = state.range(0);
  std::size_t reported = 0, heap = 0;
  auto held = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  for (auto _ : state) {
    Document doc;
    const Bitmap pixels = kind == Heights ? Bitmap() : deletedPixels(kind == RandomDeletes);
    // 100 textures covering the whole canvas, deleted one after another, each over the pixels.
    if (kind != Heights)
      for (int i = 0; i < 99; ++i) appendTexture(doc.jam(), doc.jam().Headers.back());
    // A first step of each kind, so that buffers kept for the next ones are not counted.
    Document warm;
    if (kind == Heights)
      warm.setHeight(0);
    else
      warm.deleteWholeCanvasTexture();
    const std::size_t before = held();
    for (int i = 0; i < 100; ++i) {
      if (kind == Heights) {
        doc.setHeight(i % 2 == 0 ? 0 : 768);
      } else {
        copyRect(pixels, 0, 0, pixels.width(), pixels.height(), *doc.jam().Canvas, 0, 0);
        doc.deleteWholeCanvasTexture();
      }
    }
    heap = held() - before;
    reported = doc.document.storedBytes();
  }
  state.counters["stored_MB"] = static_cast<double>(reported) / 1e6;
  state.counters["heap_MB"] = static_cast<double>(heap) / 1e6;
}
BENCHMARK(BM_MemoryOf100Steps)
    ->ArgName("random_typical_height")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
