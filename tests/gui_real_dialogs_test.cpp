// End to end through the real dialogs of the running program: open a file in the open dialog
// (with its preview), save it under a new name in the save dialog, and compare the bytes; edit a
// texture's ID in the properties dialog reached by a double click on the picture, then save;
// export the canvas to a bitmap, import it back and save.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dialogs/widget_modal_host.h"
#include "app/startup.h"
#include "dialogs/Quarvel2TextureProperties.h"
#include "editor/canvas_view.h"
#include "support/gui_fixtures.h"
#include "support/wait.h"

namespace quarvel::testing {
namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs f on the next modal dialog of that kind once it is on screen; whatever f leaves open is
// cancelled.
template <class Dialog>
void whenShown(std::function<void(Dialog&)> f) {
  QTimer::singleShot(0, [f = std::move(f)] {
    Dialog* dialog = nullptr;
    if (!waitUntil([&] {
          dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
          return dialog && dialog->isVisible();
        })) {
      ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " appeared";
      return;
    }
    f(*dialog);
    if (QApplication::activeModalWidget() == dialog) dialog->reject();
  });
}

void whenDialogShown(std::function<void(QFileDialog&)> f) { whenShown<QFileDialog>(std::move(f)); }

void typeAndAccept(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  ASSERT_TRUE(edit && list);
  // Typing into the focused name field deselects the list, as a user's typing does.
  list->selectionModel()->clearSelection();
  edit->setText(name);
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_NE(buttons, nullptr);
  QPushButton* accept = buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                        : QDialogButtonBox::Open);
  ASSERT_NE(accept, nullptr);
  accept->click();
}

// The example sheet in a fresh folder; Qt's own settings kept out of the user's.
class RealDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    ASSERT_TRUE(dir.isValid());
    original = saveDocument(dir, "sample.jam", samples::makeExample);
  }
  QTemporaryDir dir;
  QString original;
};

TEST_F(RealDialogs, OpenWithPreviewThenSaveUnderANewName) {
  Quarvel2Global state;
  WidgetModalHost host;
  TFQuarvel2 window(state, host, {}, nullptr);
  host.setParent(&window);
  window.show();
  state.LastJAMDir = (dir.path() + "/").toStdString();
  state.AlwaysFixBlackTransparency = false;

  QString previewInfo, previewMemo;
  whenDialogShown([&](QFileDialog& dialog) {
    // Selecting the file in the list fills the preview pane.
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(model && list);
    ASSERT_TRUE(waitUntil([&] { return model->index(original).isValid() && model->rowCount(list->rootIndex()) > 0; }));
    list->setCurrentIndex(model->index(original));
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text().startsWith("Number of textures")) previewInfo = label->text();
    if (auto* memo = dialog.findChild<QPlainTextEdit*>()) previewMemo = memo->toPlainText();
    typeAndAccept(dialog, "sample.jam");
  });
  window.Open1Click();
  EXPECT_EQ(previewInfo, "Number of textures : 7");
  EXPECT_EQ(previewMemo, "Canvas height : 128\nTexture IDs : 1, 2, 12, 700, 5, 33, 1791");
  ASSERT_TRUE(window.document().JAMLoaded());
  EXPECT_EQ(window.document().CurrentFileName(), original.toStdString());
  EXPECT_EQ(window.windowTitle(), "Quarvel2000 - [ sample.jam ]");

  whenDialogShown([&](QFileDialog& dialog) { typeAndAccept(dialog, "copy.jam"); });
  EXPECT_TRUE(window.Save1Click());
  EXPECT_EQ(bytesOf(dir.filePath("copy.jam")), bytesOf(original));
  EXPECT_EQ(window.windowTitle(), "Quarvel2000 - [ sample.jam ]");
}

TEST_F(RealDialogs, DoubleClickATextureChangeItsIdAndSave) {
  // The program's own start-up: the main window and its dialogs, the file from the command line.
  WidgetModalHost host;
  Quarvel2App app(host, {QFile::encodeName(original).toStdString()}, nullptr);
  TFQuarvel2& window = *app.FQuarvel2;
  host.setParent(&window);
  app.state.LastJAMDir = QFile::encodeName(dir.path() + "/").toStdString();
  app.state.AlwaysFixBlackTransparency = false;
  window.resize(600, 500);
  ASSERT_TRUE(showUntilFirstShowDone(window));
  ASSERT_TRUE(window.document().JAMLoaded());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // Texture 2 of the example sheet: 128 x 32 at (128, 0), ID 12.
  bool edited = false;
  whenShown<TFTextureProperties>([&](TFTextureProperties& dialog) {
    EXPECT_EQ(dialog.ETextureID->text(), "12");
    dialog.ETextureID->setFocus();
    dialog.ETextureID->selectAll();
    QTest::keyClicks(dialog.ETextureID, "345");
    QTest::mouseClick(dialog.BOK, Qt::LeftButton);
    edited = !dialog.isVisible();
  });
  QTest::mouseDClick(window.JAMImage32->viewport(), Qt::LeftButton, {}, QPoint(150, 10));
  ASSERT_TRUE(edited);
  EXPECT_EQ(window.document().SelectedTexture(), 2);
  EXPECT_EQ(window.windowTitle(), "Quarvel2000 - [ sample.jam ]*");

  whenDialogShown([&](QFileDialog& dialog) { typeAndAccept(dialog, "edited.jam"); });
  EXPECT_TRUE(window.Save1Click());
  samples::CollectingReporter reporter;
  THWJAM saved(reporter);
  ASSERT_TRUE(saved.LoadFromFile(QFile::encodeName(dir.filePath("edited.jam")).toStdString()));
  ASSERT_EQ(saved.TextureCount, 7);
  EXPECT_EQ(saved.Headers[2].TextureID, 345);
  EXPECT_EQ(saved.Headers[1].TextureID, 2);
  EXPECT_EQ(window.windowTitle(), "Quarvel2000 - [ sample.jam ]");
}

TEST_F(RealDialogs, ExportTheCanvasImportItBackAndSave) {
  Quarvel2Global state;
  WidgetModalHost host;
  TFQuarvel2 window(state, host, {QFile::encodeName(original).toStdString()}, nullptr);
  host.setParent(&window);
  ASSERT_TRUE(showUntilFirstShowDone(window));
  ASSERT_TRUE(window.document().JAMLoaded());
  state.LastBMPDir = QFile::encodeName(dir.path() + "/").toStdString();
  state.LastJAMDir = state.LastBMPDir;
  state.AlwaysFixBlackTransparency = false;

  QString proposed;
  whenDialogShown([&](QFileDialog& dialog) {
    proposed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{"Bitmap Files (*.BMP)", "PNG images (*.png)", "All files (*)"}));
    EXPECT_EQ(dialog.selectedNameFilter(), "Bitmap Files (*.BMP)");
    typeAndAccept(dialog, "canvas.bmp");
  });
  window.ExportCanvas1->trigger();
  EXPECT_EQ(proposed, "sample.bmp");
  ASSERT_TRUE(QFileInfo::exists(dir.filePath("canvas.bmp")));

  QString previewInfo;
  whenDialogShown([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Open a bitmap file (256 x 128)");
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(model && list);
    const QString bitmap = dir.filePath("canvas.bmp");
    ASSERT_TRUE(waitUntil([&] { return model->index(bitmap).isValid() && model->rowCount(list->rootIndex()) > 0; }));
    list->setCurrentIndex(model->index(bitmap));
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text() == "Bitmap file") previewInfo = label->text();
    typeAndAccept(dialog, "canvas.bmp");
  });
  window.ImportCanvas1->trigger();
  EXPECT_EQ(previewInfo, "Bitmap file");
  EXPECT_EQ(window.windowTitle(), "Quarvel2000 - [ sample.jam ]*");

  whenDialogShown([&](QFileDialog& dialog) { typeAndAccept(dialog, "roundtrip.jam"); });
  EXPECT_TRUE(window.Save1Click());
  EXPECT_EQ(bytesOf(dir.filePath("roundtrip.jam")), bytesOf(original));
}

}  // namespace
}  // namespace quarvel::testing
