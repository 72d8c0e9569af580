// The editor window with a shown texture tree: a click on the picture that selects another
// texture of the largest sheet (768 rows, 1792 textures), beside the overlay redraw such a click
// makes (BM_DrawOverlay); and opening a file of 32,767 textures, the most a file can declare,
// until the tree is shown, beside loading that file into a document alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QLineEdit>
#include <stdexcept>

#include "editor/Quarvel2Global.h"
#include "document/jam_document.h"
#include "editor/Quarvel2Main.h"
#include "dialogs/Quarvel2TextureProperties.h"
#include "no_questions_host.h"
#include "tools/sample_documents.h"

namespace {

using namespace quarvel;

samples::CollectingReporter reporter;

// The editor window at its size, shown, with nothing but the sheets in a temporary folder.
struct Editor {
  QTemporaryDir dir;
  Quarvel2Global state;
  NoQuestionsHost host;
  TFQuarvel2 window{state, host, {}, nullptr};

  Editor() { window.show(); settle(); }

  QString save(const char* name, void (*fill)(THWJAM&)) {
    THWJAM jam(reporter);
    fill(jam);
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!jam.SaveToFile(path.toStdString())) throw std::runtime_error("cannot write a sheet");
    return path;
  }
  // Everything the last command left to do: layout and painting.
  static void settle() { QApplication::processEvents(); }
};

void BM_PictureClickSelectsTexture(benchmark::State& state) {
  Editor editor;
  editor.window.OpenDocument(editor.save("largest.jam", samples::makeLargest));
  Editor::settle();
  const THWJAM& jam = *editor.window.document().jam();
  int texture = 0;
  for (auto _ : state) {
    // A texture far from the last one, so that every click changes the selection.
    texture = (texture + 389) % jam.TextureCount;
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(texture)];
    editor.window.JAMImage32MouseDown(Qt::LeftButton, {}, h.left() + h.Width / 2, h.top() + h.Height / 2);
    Editor::settle();
  }
  if (editor.window.document().SelectedTexture() != texture) state.SkipWithError("the click selected another texture");
}
BENCHMARK(BM_PictureClickSelectsTexture)->Unit(benchmark::kMillisecond);

void BM_OpenMostTexturesToShownTree(benchmark::State& state) {
  Editor editor;
  const QString most = editor.save("most.jam", samples::makeMostTextures);
  const QString small = editor.save("example.jam", samples::makeExample);
  for (auto _ : state) {
    // The document before goes untimed.
    state.PauseTiming();
    editor.window.OpenDocument(small);
    Editor::settle();
    state.ResumeTiming();
    editor.window.OpenDocument(most);
    Editor::settle();
  }
  if (!editor.window.document().JAMLoaded() || editor.window.document().jam()->TextureCount != 32767) state.SkipWithError("not opened");
}
BENCHMARK(BM_OpenMostTexturesToShownTree)->Unit(benchmark::kMillisecond);

void BM_LoadMostTexturesDocumentAlone(benchmark::State& state) {
  Editor editor;
  const std::string most = editor.save("most.jam", samples::makeMostTextures).toStdString();
  for (auto _ : state) {
    THWJAM jam(reporter);
    if (!jam.LoadFromFile(most)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(jam.Headers.data());
  }
}
BENCHMARK(BM_LoadMostTexturesDocumentAlone)->Unit(benchmark::kMillisecond);

// Edits at scale: the editor window with a file of 32,767 textures shown (32,766 for Add, which
// a full table refuses), the user answering yes and OK. Each iteration times one command until
// its drawing is done; taking it back again is untimed.
class AnsweringHost : public NoQuestionsHost {
 public:
  MessageButton messageBox(MessageKind, const QString&, const QString&, const std::vector<MessageButton>&) override {
    return MessageButton::Yes;
  }
  // The properties dialog: another ID, then OK.
  int execDialog(QDialog& dialog) override {
    if (auto* properties = dynamic_cast<TFTextureProperties*>(&dialog)) {
      // On screen, as a dialog is while the user answers it.
      properties->show();
      properties->ETextureID->setText(properties->ETextureID->text() == QStringLiteral("7") ? QStringLiteral("8")
                                                                                            : QStringLiteral("7"));
      properties->BOKClick();
      return properties->result();
    }
    return QDialog::Rejected;
  }
};

struct ScaleEditor {
  QTemporaryDir dir;
  Quarvel2Global state;
  AnsweringHost host;
  TFQuarvel2 window{state, host, {}, nullptr};
  TFTextureProperties properties{host, &window};

  explicit ScaleEditor(int textures) {
    window.FTextureProperties = &properties;
    window.show();
    THWJAM jam(reporter);
    samples::makeMostTextures(jam);
    jam.Headers.resize(static_cast<std::size_t>(textures));
    jam.TextureCount = static_cast<std::int16_t>(textures);
    const QString path = dir.filePath(QStringLiteral("most.jam"));
    if (!jam.SaveToFile(path.toStdString())) throw std::runtime_error("cannot write a sheet");
    window.OpenDocument(path);
    QApplication::processEvents();
    // A texture in the middle of the table, its node shown.
    const THWJAM_HEADER& h = window.document().jam()->Headers[static_cast<std::size_t>(textures / 2)];
    window.JAMImage32MouseDown(Qt::LeftButton, {}, h.left(), h.top());
    QApplication::processEvents();
  }
};

void timeEdit(benchmark::State& state, int textures, void (TFQuarvel2::*command)()) {
  ScaleEditor editor(textures);
  QUndoStack& stack = editor.window.document().stack();
  for (auto _ : state) {
    (editor.window.*command)();
    QApplication::processEvents();
    state.PauseTiming();
    if (stack.count() == 0) {
      state.SkipWithError("the command made no step");
      break;
    }
    stack.undo();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_DeleteTextureAt32767(benchmark::State& state) { timeEdit(state, 32767, &TFQuarvel2::Deletetexture1Click); }
BENCHMARK(BM_DeleteTextureAt32767)->Unit(benchmark::kMillisecond);

void BM_AddTextureAt32766(benchmark::State& state) { timeEdit(state, 32766, &TFQuarvel2::Addtexture1Click); }
BENCHMARK(BM_AddTextureAt32766)->Unit(benchmark::kMillisecond);

void BM_PropertiesOkAt32767(benchmark::State& state) {
  timeEdit(state, 32767, &TFQuarvel2::Textureproperties1Click);
}
BENCHMARK(BM_PropertiesOkAt32767)->Unit(benchmark::kMillisecond);

void BM_PictureClickAt32767(benchmark::State& state) {
  ScaleEditor editor(32767);
  const THWJAM& jam = *editor.window.document().jam();
  int texture = 0;
  for (auto _ : state) {
    texture = (texture + 389) % jam.TextureCount;
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(texture)];
    editor.window.JAMImage32MouseDown(Qt::LeftButton, {}, h.left(), h.top());
    QApplication::processEvents();
  }
}
BENCHMARK(BM_PictureClickAt32767)->Unit(benchmark::kMillisecond);

}  // namespace
