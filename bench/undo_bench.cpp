// Undo and redo on the largest sheet the editor allows (768 rows, 1792 textures): the delete of a
// 256 x 768 texture and a canvas-height change 768 -> 0 -> 768, each undo or redo timed alone;
// once for the document alone (the step replaying its change) and once through the editor
// window, which also redraws the picture and brings the tree up to date. Beside them, the memory
// that 100 such steps hold (under the history's byte cap).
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

// Heap held by 100 steps: what the steps report, and what the allocator says they took.
void BM_MemoryOf100Steps(benchmark::State& state) {
  const bool deletes = state.range(0) == 0;
  std::size_t reported = 0, heap = 0;
  for (auto _ : state) {
    Document doc;
    // 100 textures covering the whole canvas, deleted one after another.
    if (deletes)
      for (int i = 0; i < 99; ++i) appendTexture(doc.jam(), doc.jam().Headers.back());
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i) {
      if (deletes)
        doc.deleteWholeCanvasTexture();
      else
        doc.setHeight(i % 2 == 0 ? 0 : 768);
    }
    heap = mallinfo2().uordblks - before;
    reported = doc.document.storedBytes();
  }
  state.counters["stored_MB"] = static_cast<double>(reported) / 1e6;
  state.counters["heap_MB"] = static_cast<double>(heap) / 1e6;
}
BENCHMARK(BM_MemoryOf100Steps)->ArgName("height")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
