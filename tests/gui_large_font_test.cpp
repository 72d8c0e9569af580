// The editor at a large application font (13 points): the dialogs grow with it, no control is
// cut off by its parent or too small for its caption, and the tree's rows keep apart.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <gtest/gtest.h>
#include <string>

#include "dialogs/HWJAMPreviewEx.h"
#include "dialogs/Quarvel2About.h"
#include "dialogs/Quarvel2Options.h"
#include "dialogs/Quarvel2TextureProperties.h"
#include "editor/texture_tree.h"
#include "support/gui_fixtures.h"

namespace quarvel {
namespace {

using testing::MainWindowTest;
using testing::withTextures;

// The widget's object names from top down, for messages.
std::string pathOf(const QWidget* widget, const QWidget* top) {
  std::string path = widget->objectName().toStdString();
  if (path.empty()) path = widget->metaObject()->className();
  for (const QWidget* w = widget->parentWidget(); w && w != top; w = w->parentWidget())
    path = (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
           "/" + path;
  return path;
}

// What a control must have to show its caption whole.
QSize needed(const QWidget& w) {
  const int line = w.fontMetrics().height();
  if (const auto* label = qobject_cast<const QLabel*>(&w))
    return label->text().isEmpty() ? QSize() : label->sizeHint();
  if (const auto* box = qobject_cast<const QCheckBox*>(&w)) return {box->sizeHint().width(), line};
  if (const auto* button = qobject_cast<const QPushButton*>(&w)) {
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return {button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin, line};
  }
  if (qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QComboBox*>(&w)) return {0, w.minimumSizeHint().height()};
  if (const auto* group = qobject_cast<const QGroupBox*>(&w)) return {group->minimumSizeHint().width(), 0};
  return {};
}

// Every visible widget under top (not the inner parts of edits and combo boxes) lies wholly
// inside its parent and is as large as its caption needs; in a group box, below the title.
void expectNothingClipped(QWidget& top) {
  for (QWidget* w : top.findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(&top)) continue;
    const QWidget* parent = w->parentWidget();
    if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QLineEdit*>(parent)) continue;
    const std::string name = pathOf(w, &top);
    EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
        << name << " at " << w->x() << "," << w->y() << " " << w->width() << "x" << w->height() << " in "
        << parent->width() << "x" << parent->height();
    const QSize need = needed(*w);
    EXPECT_GE(w->width(), need.width()) << name;
    EXPECT_GE(w->height(), need.height()) << name;
    if (const auto* group = qobject_cast<const QGroupBox*>(parent)) {
      EXPECT_GE(w->y(), group->contentsRect().top()) << name << " over its box's title";
    }
  }
}

class LargeFont : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    QFont large = saved;
    large.setPointSizeF(13);
    QApplication::setFont(large);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    QApplication::setFont(saved);
  }

  const QFont saved = QApplication::font();
};

TEST_F(MainWindowTest, AtTheUsualFontDialogsKeepTheirDrawnSize) {
  ASSERT_EQ(QApplication::font().pointSizeF(), 9.0);
  EditorOptions options;
  TFQuarvel2About about;
  TFOptions optionsDialog(options, host, nullptr);
  TFTextureProperties properties(host);
  const std::pair<FixedDialog*, QSize> dialogs[] = {
      {&about, {290, 194}}, {&optionsDialog, {416, 375}}, {&properties, {302, 340}}};
  for (const auto& [dialog, drawn] : dialogs) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), drawn);
    EXPECT_TRUE(dialog->captionsFit());
    expectNothingClipped(*dialog);
    dialog->hide();
  }
}

TEST_F(LargeFont, DialogsGrowAndCutNothingOff) {
  EditorOptions options;
  TFQuarvel2About about;
  TFOptions optionsDialog(options, host, nullptr);
  TFTextureProperties properties(host);
  const std::pair<FixedDialog*, QSize> dialogs[] = {
      {&about, {290, 194}}, {&optionsDialog, {416, 375}}, {&properties, {302, 340}}};
  for (const auto& [dialog, drawn] : dialogs) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    dialog->show();
    QApplication::processEvents();
    // Larger than drawn, in both directions; the text larger than the drawing's 8 points.
    EXPECT_GT(dialog->width(), drawn.width());
    EXPECT_GT(dialog->height(), drawn.height());
    EXPECT_GT(dialog->font().pointSizeF(), 8.0);
    EXPECT_TRUE(dialog->captionsFit());
    expectNothingClipped(*dialog);
    dialog->hide();
  }
}

TEST_F(LargeFont, ThePreviewPaneOfTheOpenDialogGrowsWithTheFont) {
  THWJAMOpenPreviewDialogEx open(nullptr, host);
  QWidget& pane = *open.previewPane();
  pane.resize(400, pane.height());
  pane.show();
  QApplication::processEvents();
  EXPECT_GT(pane.height(), 148);  // the drawn band's height at the usual font
  EXPECT_GE(open.CaptionPanel->height(), open.CaptionPanel->fontMetrics().height());
  EXPECT_GE(open.InfoPanel->height(), 2 * open.InfoPanel->fontMetrics().height());
  expectNothingClipped(pane);
  pane.hide();
}

TEST_F(LargeFont, TheStatusBarHoldsItsPanelsText) {
  TFQuarvel2& w = make();
  w.show();
  QApplication::processEvents();
  QStatusBar& bar = *w.StatusBar;
  EXPECT_TRUE(QRect(QPoint(0, 0), w.size()).contains(bar.geometry()));
  for (QLabel* panel : bar.findChildren<QLabel*>()) {
    SCOPED_TRACE(panel->objectName().toStdString());
    EXPECT_TRUE(QRect(QPoint(0, 0), bar.size()).contains(panel->geometry()));
    // The text line inside the panel's frame, whole.
    EXPECT_GE(panel->contentsRect().height(), panel->fontMetrics().height());
  }
}

TEST_F(LargeFont, TreeRowsHoldTheirTextAndKeepApart) {
  const QString path = save("s.jam", withTextures(64, {{0, 0, 8, 8, 65535}, {8, 0, 8, 8, 7}}));
  TFQuarvel2& w = make();
  w.resize(600, 500);
  w.show();
  w.OpenDocument(path);
  TextureTreeView& tree = *w.JAMTreeNT;
  tree.expandAll();
  const int line = tree.fontMetrics().height();
  ASSERT_GT(line, 16);  // the case the rows must grow for
  QRect previous;
  for (QModelIndex n = tree.model()->index(0, 0); n.isValid(); n = tree.indexBelow(n)) {
    const QRect row = tree.visualRect(n);
    if (row.isEmpty()) continue;  // scrolled out of view
    const std::string text = n.data().toString().toStdString();
    EXPECT_GE(row.height(), line) << text;
    EXPECT_EQ(row.height() % 2, 0) << text;
    if (!previous.isEmpty()) {
      EXPECT_GE(row.top(), previous.bottom() + 1) << text;
    }
    previous = row;
  }
}

TEST(TreeRows, SixteenPixelsOrTheEvenLineHeight) {
  const std::pair<int, int> cases[] = {{9, 16}, {14, 16}, {16, 16}, {17, 18}, {18, 18}, {20, 20}, {27, 28}};
  for (const auto& [line, row] : cases) EXPECT_EQ(rowHeight(line), row) << line;
}

}  // namespace
}  // namespace quarvel
