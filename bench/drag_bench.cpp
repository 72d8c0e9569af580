// One step of a drag on the picture of the largest sheet the editor allows (768 rows, 1792
// textures): the pointer moves one canvas pixel, the drag works out the new rectangle and the
// picture is redrawn and painted with it, at zoom 1 and 5; beside the repaint alone. Also with
// Ctrl held (the pixels carried along).
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "document/jam_document.h"
#include "editor/Quarvel2Global.h"
#include "editor/Quarvel2Main.h"
#include "editor/canvas_view.h"
#include "jam/texture_geometry.h"
#include "no_questions_host.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

struct DragEditor {
  samples::CollectingReporter reporter;
  QTemporaryDir dir;
  Quarvel2Global state;
  NoQuestionsHost host;
  TFQuarvel2 window{state, host, {}, nullptr};
  QPoint press;

  explicit DragEditor(int zoom) {
    THWJAM jam(reporter);
    samples::makeLargest(jam);
    const QString path = dir.filePath("largest.jam");
    jam.SaveToFile(path.toStdString());
    window.resize(1000, 800);
    window.show();
    // Painting needs the window on the (offscreen) screen.
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window.OpenDocument(path);
    for (int i = 1; i < zoom; ++i) window.ZoomIn1->trigger();
    // Zooming keeps the middle in place; the drag starts at the picture's top left.
    window.JAMImage32->scrollBy(-100000, -100000);
    // The middle of texture 0, seen at the top left.
    const TextureRect r = textureRect(window.document().jam()->Headers[0]);
    press = QPoint((r.left + r.width / 2) * zoom, (r.top + r.height / 2) * zoom);
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, {});
  }
  ~DragEditor() { send(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton, {}); }

  void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers) {
    QWidget* viewport = window.JAMImage32->viewport();
    QMouseEvent e(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &e);
  }
};

// A pointer move, alternating between two places one canvas pixel apart (after the move that
// starts the drag), and the paint that shows it.
void dragStep(benchmark::State& state, Qt::KeyboardModifiers modifiers) {
  const int zoom = static_cast<int>(state.range(0));
  DragEditor editor(zoom);
  // Alt: no snapping, so every step lands on a new rectangle.
  modifiers |= Qt::AltModifier;
  QWidget* viewport = editor.window.JAMImage32->viewport();
  editor.send(QEvent::MouseMove, editor.press + QPoint(8 * zoom, 0), Qt::NoButton, Qt::LeftButton, modifiers);
  int step = 0;
  for (auto _ : state) {
    const QPoint at = editor.press + QPoint((8 + (++step & 1)) * zoom, 0);
    editor.send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
    viewport->repaint();
  }
}

void BM_DragStep(benchmark::State& state) { dragStep(state, {}); }
BENCHMARK(BM_DragStep)->ArgName("zoom")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_DragStepCarryingPixels(benchmark::State& state) { dragStep(state, Qt::ControlModifier); }
BENCHMARK(BM_DragStepCarryingPixels)->ArgName("zoom")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The paint alone, as the drag step ends with it.
void BM_PicturePaint(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  DragEditor editor(zoom);
  QWidget* viewport = editor.window.JAMImage32->viewport();
  for (auto _ : state) viewport->repaint();
}
BENCHMARK(BM_PicturePaint)->ArgName("zoom")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
