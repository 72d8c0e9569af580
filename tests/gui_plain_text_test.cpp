// Outside data (file names, system messages, hints) shows as typed, never read as markup: a
// file named "<b>bold.jam" is not shown as a bold "bold.jam".
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusTipEvent>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

#include "dialogs/widget_modal_host.h"
#include "support/gui_fixtures.h"
#include "support/wait.h"

namespace quarvel::testing {
namespace {

const QString kMarkupName = QStringLiteral("<b>bold.jam");

// The real boxes; file dialogs answered from a list.
class RealBoxes : public WidgetModalHost {
 public:
  bool runFileDialog(THWJAMOpenDialogEx& dialog) override {
    if (files.empty()) return false;
    dialog.FileName = files.front();
    files.pop_front();
    return true;
  }
  std::deque<QString> files;
};

// What a label of the modal widget on screen shows, and how it reads its text.
struct ShownLabel {
  QString text;
  Qt::TextFormat format = Qt::AutoText;
};

// Runs f, which opens a modal box or dialog, reads the first label on it whose text contains
// needle, and closes it.
ShownLabel readModalLabel(const QString& needle, const std::function<void()>& f) {
  ShownLabel shown;
  QTimer::singleShot(0, [&] {
    if (!waitUntil([] { return QApplication::activeModalWidget() != nullptr; })) {
      ADD_FAILURE() << "no modal widget appeared";
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    for (QLabel* label : modal->findChildren<QLabel*>())
      if (label->text().contains(needle)) {
        shown = {label->text(), label->textFormat()};
        break;
      }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  f();
  return shown;
}

TEST(PlainText, ErrorBoxShowsAFileNameWithMarkupAsTyped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = saveDocument(dir, kMarkupName, withTextures(16, {{0, 0, 8, 8, 1}}));
  Quarvel2Global state;
  state.AlwaysFixBlackTransparency = false;
  RealBoxes host;
  TFQuarvel2 window(state, host, {}, nullptr);
  host.setParent(&window);
  window.OpenDocument(path);
  ASSERT_TRUE(window.document().JAMLoaded());
  EXPECT_TRUE(window.windowTitle().contains(kMarkupName));

  // Saving into a folder that does not exist fails with the name in the message.
  const QString target = QDir(dir.path()).filePath(QStringLiteral("gone/") + kMarkupName);
  host.files.push_back(target);
  const ShownLabel shown = readModalLabel(kMarkupName, [&] { EXPECT_FALSE(window.Save1Click()); });
  EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Cannot create file \"") + target + "\".")) << shown.text.toStdString();
  EXPECT_EQ(shown.format, Qt::PlainText);
}

TEST(PlainText, InputBoxPromptIsPlain) {
  WidgetModalHost host;
  const QString prompt = QStringLiteral("<i>Texture ID</i>");
  const ShownLabel shown = readModalLabel(prompt, [&] {
    EXPECT_EQ(host.inputQuery(QStringLiteral("Caption"), prompt, QStringLiteral("7")), std::nullopt);
  });
  EXPECT_EQ(shown.text, prompt);
  EXPECT_EQ(shown.format, Qt::PlainText);
}

TEST(PlainText, StatusPanelsShowHintsAsTyped) {
  Quarvel2Global state;
  ScriptedHost host;
  TFQuarvel2 window(state, host, {}, nullptr);
  // A recently-used entry's hint is its path.
  const QString hint = QStringLiteral("/home/me/") + kMarkupName;
  QStatusTipEvent tip(hint);
  QApplication::sendEvent(&window, &tip);
  EXPECT_EQ(window.statusText(2), hint);
  for (int i = 0; i < 3; ++i) {
    auto* panel = window.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->textFormat(), Qt::PlainText) << i;
  }
}

}  // namespace
}  // namespace quarvel::testing
