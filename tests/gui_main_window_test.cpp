// The main window: start-up state, title, enabled commands, the texture tree, selection from the
// tree and the picture, zoom, pointer coordinates, the wheel, the black fix and the default error
// handler.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "dialogs/Quarvel2About.h"
#include "dialogs/Quarvel2Options.h"
#include "dialogs/Quarvel2TextureProperties.h"
#include "ui/application.h"
#include "document/document_commands.h"
#include "editor/canvas_view.h"
#include "ui/error_handler.h"
#include "editor/texture_tree.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

std::vector<QToolButton*> toolButtons(TFQuarvel2& w) {
  return {w.TBOpen, w.TBSave, w.TBNewTexture, w.TBDeleteTexture, w.TBImportTexture, w.TBExportTexture,
          w.TBFixBlackTransparency, w.TBZoomIn, w.TBZoomOut, w.TBZoomReset, w.TBGrid};
}

TEST_F(MainWindowTest, StartsWithoutDocument) {
  TFQuarvel2& w = make();
  EXPECT_EQ(w.windowTitle(), "Quarvel2000");
  EXPECT_EQ(applicationTitle(), "Quarvel2000");
  EXPECT_EQ(state.ZoomFactor, 1);
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_EQ(w.JAMTreeNT->nodeCount(), 0);
  // With no document, exactly one of the eleven buttons, TBOpen, is enabled.
  for (QToolButton* b : toolButtons(w)) EXPECT_EQ(b->isEnabled(), b == w.TBOpen) << b->objectName().toStdString();
  for (QAction* a : {w.Open1, w.Exit1, w.Options1, w.About1}) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction* a : {w.Save1, w.ImportCanvas1, w.ExportCanvas1, w.Fixblacktransparency1, w.ChangeCanvasHeight1,
                     w.Textureproperties1, w.Addtexture1, w.Deletetexture1, w.Importtexture1, w.Exporttexture1})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_EQ(w.statusText(0), "X:");
  EXPECT_EQ(w.statusText(1), "Y:");
  // The controls carry their names.
  for (const char* name : {"CoolBar", "ToolBar1", "PLeft", "JAMTreeNT", "Splitter", "PImage", "JAMImage32", "StatusBar",
                           "PMImage", "TBOpen", "TBGrid"})
    EXPECT_NE(w.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(w.Save1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(w.ChangeCanvasHeight1->statusTip(), "Change the height of the canvas ");
}

TEST_F(MainWindowTest, HintsOfMenusAndButtonsShowInTheThirdPanel) {
  TFQuarvel2& w = make();
  // A highlighted menu item sends its hint to the menu bar, as a status tip; it lands in panel 2,
  // not as a message.
  ASSERT_TRUE(w.Open1->showStatusText(w.menuBar()));
  EXPECT_EQ(w.statusText(2), "Open JAM");
  // The tip event is sent straight to the button, as hovering would, and the window must move its
  // text into panel 2.
  QStatusTipEvent buttonTip(w.TBSave->statusTip());
  QApplication::sendEvent(w.TBSave, &buttonTip);
  EXPECT_EQ(w.statusText(2), "Save JAM file as ...");
  EXPECT_EQ(w.TBSave->toolTip(), "Save JAM file as ...");
  // The status bar's own message line stays empty: hints go to the panel and never through
  // showMessage.
  EXPECT_EQ(w.StatusBar->currentMessage(), "");
}

TEST_F(MainWindowTest, ANoteStaysUntilTheNextNoteOrCommandWhileHintsComeAndGo) {
  const QString empty = save("none.jam", withTextures(16, {}));
  TFQuarvel2& w = make();
  w.show();
  w.OpenDocument(empty);
  // Builds an enter event at local (2, 2) with the matching global position, so the control reacts
  // as if the pointer had arrived.
  auto enter = [](QWidget* control) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(control, &e);
  };
  // A bare Leave event is enough to end a hover hint.
  auto leave = [](QWidget* control) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(control, &e);
  };
  const QString note = "This JAM holds no textures.";
  // Each step acts and names the text panel 2 must hold afterwards; the order matters, since the
  // note written by the first step is what later steps must restore or clear.
  const struct {
    const char* name;
    std::function<void()> act;
    QString shown;
  } steps[] = {
      {"the Delete button writes its note", [&] { w.TBDeleteTexture->click(); }, note},
      {"leaving the button", [&] { leave(w.TBDeleteTexture); }, note},
      {"over another button its hint", [&] { enter(w.TBExportTexture); }, "Export a texture to a file"},
      {"leaving it brings the note back", [&] { leave(w.TBExportTexture); }, note},
      {"a menu item's hint", [&] { w.Open1->showStatusText(w.menuBar()); }, "Open JAM"},
      {"the menu closing", [&] { QStatusTipEvent tip{QString()}; QApplication::sendEvent(&w, &tip); }, note},
      {"a command without a note ends it", [&] { w.TBZoomIn->click(); }, ""},
      {"and a hint leaves nothing behind", [&] { enter(w.TBZoomIn); leave(w.TBZoomIn); }, ""},
      {"the Import button's note", [&] { w.TBImportTexture->click(); }, note},
      {"a menu command ends it", [&] { w.ExportCanvas1->trigger(); }, ""},
  };
  // The last step opens the Export Canvas file prompt, so its answer is queued before the loop; a
  // nullopt answer cancels the prompt and leaves no note.
  host.fileAnswers.push_back(std::nullopt);  // the Export Canvas dialog, cancelled
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(w.statusText(2), step.shown);
  }
}

// Counts the paint events a widget receives, and notes the count whenever it gains a child.
class PaintCounter : public QObject {
 public:
  // The filter is installed for the counter's whole life and never removed, so the counter must
  // outlive the widget's painting in the test.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;
  std::vector<int> paintsAtNewChild;

 protected:
  // Returning false lets every event go on to the widget; the filter only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Records how many paints had happened when each child was added.
    if (event->type() == QEvent::ChildAdded) paintsAtNewChild.push_back(paints);
    return false;
  }
};

TEST_F(MainWindowTest, CommandLineFileShowsInTheFirstPaint) {
  const QString path = save("cars.jam", samples::makeExample);
  // Only the first command-line argument is taken as a file; the second one must neither open nor
  // produce a message.
  TFQuarvel2& w = make({path, "ignored"});
  // Opened before the window is first shown, without drawing anything.
  EXPECT_TRUE(doc().JAMLoaded());
  EXPECT_EQ(doc().CurrentFileName(), path.toStdString());
  EXPECT_EQ(w.windowTitle(), "Quarvel2000 - [ cars.jam ]");
  // The picture's first paint already shows the sheet.
  PaintCounter painted(*w.JAMImage32->viewport());
  bool loadedAtFirstPaint = false;
  // A one-shot filter: std::exchange empties seen before calling it, so only the very first paint
  // of the view runs the check and later paints do nothing.
  struct FirstPaint : QObject {
    std::function<void()> seen;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && seen) std::exchange(seen, nullptr)();
      return false;
    }
  } firstPaint;
  // The canvas counts as loaded at the first paint only if the document is loaded and the view
  // already holds a bitmap.
  firstPaint.seen = [&] { loadedAtFirstPaint = doc().JAMLoaded() && !w.JAMImage32->bitmap().isNull(); };
  w.JAMImage32->viewport()->installEventFilter(&firstPaint);
  // showUntilFirstShowDone shows the window and processes events until its first-show work has
  // finished; without it no paint would arrive.
  ASSERT_TRUE(showUntilFirstShowDone(w));
  EXPECT_GT(painted.paints, 0);
  EXPECT_TRUE(loadedAtFirstPaint);
  EXPECT_TRUE(host.messages.empty());
}

// Built without the fixture, straight from Quarvel2App, so that no earlier test can have made a
// dialog already.
TEST(StartUp, TheDialogsAreMadeWhenFirstUsed) {
  ScriptedHost host;
  Quarvel2App app(host, {}, nullptr);
  TFQuarvel2& w = *app.FQuarvel2;
  ASSERT_TRUE(showUntilFirstShowDone(w));
  EXPECT_EQ(w.FQuarvel2About, nullptr);
  EXPECT_EQ(w.FTextureProperties, nullptr);
  EXPECT_EQ(w.FOptions, nullptr);
  // Each dialog shown through the host takes one queued answer; closes rejects it at once, and one
  // is queued before every trigger that shows a dialog.
  auto closes = [](QDialog&) { return int(QDialog::Rejected); };
  host.dialogAnswers.push_back(closes);
  w.About1->trigger();
  ASSERT_TRUE(app.FQuarvel2About);
  EXPECT_EQ(w.FQuarvel2About, app.FQuarvel2About.get());
  EXPECT_EQ(w.FOptions, nullptr);
  EXPECT_EQ(w.FTextureProperties, nullptr);
  host.dialogAnswers.push_back(closes);
  w.Options1->trigger();
  ASSERT_TRUE(app.FOptions);
  EXPECT_EQ(w.FOptions, app.FOptions.get());
  EXPECT_EQ(w.FTextureProperties, nullptr);
  // Used again, a dialog is the same one.
  TFQuarvel2About* about = w.FQuarvel2About;
  host.dialogAnswers.push_back(closes);
  w.About1->trigger();
  EXPECT_EQ(w.FQuarvel2About, about);
  // host.dialogs records the object name of each dialog shown, in order; the repeat About shows
  // the same object a second time.
  EXPECT_EQ(host.dialogs, (std::vector<QString>{"FQuarvel2About", "FOptions", "FQuarvel2About"}));
  // propertiesDialog creates the properties dialog on demand without showing it, so no answer is
  // queued for it.
  ASSERT_TRUE(w.propertiesDialog());
  EXPECT_EQ(w.FTextureProperties, app.FTextureProperties.get());
  // They belong to the main window.
  for (QObject* dialog : {static_cast<QObject*>(w.FQuarvel2About), static_cast<QObject*>(w.FTextureProperties),
                          static_cast<QObject*>(w.FOptions)})
    EXPECT_EQ(dialog->parent(), &w);
}

TEST_F(MainWindowTest, ErrorBoxAboutTheCommandLineFileStandsOverADrawnWindow) {
  const QString path = dir.filePath("notes.jam");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Plain text under a .jam name, so the file exists but fails to load.
  file.write("plain text, not a JAM file");
  file.close();
  TFQuarvel2& w = make({path});
  PaintCounter painted(w);
  int paintsBeforeBox = -1;
  // The paint count is read at the moment the box appears; more than zero means the window had
  // been drawn before the error box stood over it.
  host.whenMessageShown = [&](const ShownMessage&) { paintsBeforeBox = painted.paints; };
  ASSERT_TRUE(showUntilFirstShowDone(w));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
  EXPECT_GT(paintsBeforeBox, 0);
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_EQ(doc().CurrentFileName(), "");
  EXPECT_EQ(w.windowTitle(), "Quarvel2000");
}

// A command-line file that is not there is said, as any other file that does not open; a
// recently-used entry whose file has gone leaves the list silently (the shell tests).
TEST_F(MainWindowTest, AMissingCommandLineFileIsReported) {
  // Quotes inside the file name check that the message wraps the path in quotes verbatim, without
  // escaping it.
  const QString path = dir.filePath("gone \"x\".jam");
  TFQuarvel2& w = make({path});
  ASSERT_TRUE(showUntilFirstShowDone(w));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(host.messages[0].text, "Error: Cannot find file \"" + path + "\".");
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_EQ(doc().CurrentFileName(), "");
  EXPECT_EQ(w.windowTitle(), "Quarvel2000");

  // Opened any other way, a missing file stays without a word.
  host.messages.clear();
  // OpenDocument on the same missing path reports nothing, unlike the command-line route.
  w.OpenDocument(path);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(MainWindowTest, LoadingEnablesTheDocumentCommandsAndResetsTheZoom) {
  const QString path = save("a.jam", samples::makeExample);
  TFQuarvel2& w = make();
  // Turned off before loading, so the grid button's checked state is seen to come from the
  // setting.
  state.ShowGrid = false;
  w.OpenDocument(path);
  // After loading, every button but zoom out is enabled, because the zoom is at 1.
  for (QToolButton* b : toolButtons(w)) EXPECT_EQ(b->isEnabled(), b != w.TBZoomOut) << b->objectName().toStdString();
  EXPECT_TRUE(w.Save1->isEnabled());
  EXPECT_TRUE(w.Textureproperties1->isEnabled());
  EXPECT_FALSE(w.TBGrid->isChecked());

  w.TBZoomInClick();
  // Each click raises the zoom by one: 1, 2, 3.
  w.TBZoomInClick();
  EXPECT_EQ(state.ZoomFactor, 3);
  EXPECT_TRUE(w.TBZoomOut->isEnabled());
  // Reopening the same file resets the zoom, the view's scale and both zoom buttons.
  w.OpenDocument(path);
  EXPECT_EQ(state.ZoomFactor, 1);
  EXPECT_EQ(w.JAMImage32->scale(), 1.0);
  EXPECT_FALSE(w.TBZoomOut->isEnabled());
  EXPECT_TRUE(w.TBZoomIn->isEnabled());
}

TEST_F(MainWindowTest, TitleFollowsTheModifiedFlag) {
  const QString path = save("track.jam", samples::makeExample);
  TFQuarvel2& w = make();
  w.OpenDocument(path);
  // Two changes: still one mark.
  doc().push(std::make_unique<CanvasHeightCommand>(32));
  doc().push(std::make_unique<CanvasHeightCommand>(16));
  EXPECT_EQ(w.windowTitle(), "Quarvel2000 - [ track.jam ]*");
  doc().markSaved();
  EXPECT_EQ(w.windowTitle(), "Quarvel2000 - [ track.jam ]");
}

// 21 = the file node, the count node, 3 textures of 6 nodes each, and the canvas-height node; with
// no textures only the three fixed nodes are left.
TEST_F(MainWindowTest, TreeLayout) {
  // Three textures: 21 nodes; none: 3.
  const QString three = save("three.jam", withTextures(64, {{8, 1, 32, 16, 5}, {0, 20, 4, 4, 12}, {100, 30, 16, 8, 700}}));
  TFQuarvel2& w = make();
  w.OpenDocument(three);
  TextureTreeView& tree = *w.JAMTreeNT;
  ASSERT_EQ(tree.nodeCount(), 21);
  struct Node {
    int index, level, picture, tag;
    const char* text;
  } nodes[] = {
      {0, 0, 2, 0, "three.jam"},    {1, 1, 3, 0, "Num textures: 3"}, {2, 2, 4, 1, "Texture ID: 5"},
      {3, 3, 6, 1, "Left: 8"},      {4, 3, 6, 1, "Top: 1"},          {5, 3, 7, 1, "Width: 32"},
      {6, 3, 7, 1, "Height: 16"},   {7, 3, 9, 0, "Flags: 0"},        {14, 2, 4, 1, "Texture ID: 700"},
      {19, 3, 9, 0, "Flags: 0"},    {20, 1, 7, 1, "Canvas height: 64"},
  };
  // In the table, texture 2 (ID 700) sits at 2 + 6 * 2 = 14, its Flags node at 14 + 5 = 19, and
  // the canvas height at 20; the Flags rows carry tag 0 and the other value rows tag 1.
  for (const Node& n : nodes) {
    const QModelIndex item = tree.nodeAt(n.index);
    ASSERT_TRUE(item.isValid()) << n.index;
    EXPECT_EQ(item.data().toString(), n.text) << n.index;
    EXPECT_EQ(TextureTreeView::level(item), n.level) << n.index;
    EXPECT_EQ(TextureTreeView::tag(item), n.tag) << n.index;
    EXPECT_EQ(item.data(TextureTreeModel::kPictureRole).toInt(), n.picture) << n.index;
    EXPECT_EQ(tree.absoluteIndex(item), n.index);
  }
  // After loading, only the file and count nodes are open, and nothing is selected.
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(0)));
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(1)));
  EXPECT_FALSE(tree.isExpanded(tree.nodeAt(2)));
  EXPECT_FALSE(tree.selectedNode().isValid());

  const QString none = save("none.jam", withTextures(48, {}));
  w.OpenDocument(none);
  ASSERT_EQ(tree.nodeCount(), 3);
  EXPECT_EQ(tree.text(1), "Num textures: 0");
  EXPECT_EQ(tree.text(2), "Canvas height: 48");
}

TEST_F(MainWindowTest, TreeClickSelectsTheTexture) {
  const QString path = save("t.jam", withTextures(64, {{0, 0, 8, 8, 1}, {8, 0, 8, 8, 2}, {16, 0, 8, 8, 3}, {24, 0, 8, 8, 4}}));
  TFQuarvel2& w = make();
  w.OpenDocument(path);
  TextureTreeView& tree = *w.JAMTreeNT;
  // The Width node of texture 3, then the root, the count node and the canvas-height node.
  tree.setSelectedNode(tree.nodeAt(2 + 6 * 3 + 3));
  w.JAMTreeNTClick();
  EXPECT_EQ(doc().SelectedTexture(), 3);
  // The file node, the count node and the canvas-height node belong to no texture, so clicking
  // them leaves texture 3 selected.
  for (int index : {0, 1, tree.nodeCount() - 1}) {
    tree.setSelectedNode(tree.nodeAt(index));
    w.JAMTreeNTClick();
    EXPECT_EQ(doc().SelectedTexture(), 3) << index;
  }
  // Node 2 + 6 * 1 = 8 is texture 1's own node.
  tree.setSelectedNode(tree.nodeAt(2 + 6 * 1));
  w.JAMTreeNTClick();
  EXPECT_EQ(doc().SelectedTexture(), 1);
  // The selected texture is drawn in the selection colour.
  EXPECT_EQ(w.JAMImage32->bitmap().pixel(8, 0), 0xFFFF0000u);
  EXPECT_EQ(w.JAMImage32->bitmap().pixel(0, 0), 0xFF00FF00u);
}

TEST_F(MainWindowTest, PictureClickSelectsInTreeAndPicture) {
  // Two textures touching at column 16; the earlier one wins on the shared column and row.
  const QString path = save("p.jam", withTextures(64, {{0, 0, 16, 16, 1}, {16, 0, 16, 16, 2}, {0, 16, 16, 16, 3}}));
  TFQuarvel2& w = make();
  w.resize(600, 500);
  w.show();
  w.OpenDocument(path);
  struct Case {
    int x, y, selected;
  } cases[] = {{16, 5, 0}, {17, 5, 1}, {32, 16, 1}, {5, 16, 0}, {5, 17, 2}, {200, 60, 2}};
  for (const Case& c : cases) {
    w.JAMImage32MouseDown(Qt::LeftButton, {}, c.x, c.y);
    EXPECT_EQ(doc().SelectedTexture(), c.selected) << c.x << "," << c.y;
  }
  // The right button selects as well.
  w.JAMImage32MouseDown(Qt::RightButton, {}, 20, 3);
  EXPECT_EQ(doc().SelectedTexture(), 1);
  TextureTreeView& tree = *w.JAMTreeNT;
  // Texture 1's node (8) is selected and opened, while texture 2's node (14) stays closed.
  EXPECT_EQ(tree.selectedNode(), tree.nodeAt(2 + 6));
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(2 + 6)));
  EXPECT_FALSE(tree.isExpanded(tree.nodeAt(2 + 12)));
  EXPECT_EQ(w.JAMImage32->bitmap().pixel(16, 0), 0xFFFF0000u);

  // Pressing the selected texture again changes neither tree nor picture.
  tree.setExpanded(tree.nodeAt(2), true);
  w.JAMImage32MouseDown(Qt::LeftButton, {}, 20, 3);
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(2)));
}

// A grid of count textures of 8 x 8 pixels, IDs from 100 on.
std::function<void(THWJAM&)> gridOfTextures(int count) {
  std::vector<TextureSpec> textures;
  // 32 textures per row across the 256-pixel canvas; texture 32 starts the second row at (0, 8),
  // and 200 textures fill about 6.25 of the canvas's 8 rows.
  for (int i = 0; i < count; ++i) textures.push_back({(i % 32) * 8, (i / 32) * 8, 8, 8, 100 + i});
  return withTextures(64, textures);
}

TEST_F(MainWindowTest, ValueNodesShowTheHeaderAsItIsWhenTheirTextureOpens) {
  const QString path = save("grid.jam", gridOfTextures(200));
  TFQuarvel2& w = make();
  w.show();
  w.OpenDocument(path);
  TextureTreeView& tree = *w.JAMTreeNT;
  // 3 + 6 * 200 = 1203 nodes.
  EXPECT_EQ(tree.nodeCount(), 3 + 6 * 200);
  // Node 2 + 6 * 9 = 56 is texture 9, whose ID is 100 + 9.
  const QModelIndex texture = tree.nodeAt(2 + 6 * 9);
  ASSERT_TRUE(texture.isValid());
  EXPECT_EQ(texture.data().toString(), "Texture ID: 109");
  EXPECT_FALSE(tree.isExpanded(texture));
  // The open button shows.
  EXPECT_TRUE(tree.model()->hasChildren(texture));

  // Texts come from the header as it is when the node is shown, under their texture.
  doc().jam()->Headers[9].Width = 99;
  tree.setExpanded(texture, true);
  ASSERT_EQ(tree.model()->rowCount(texture), 5);
  const QModelIndex first = tree.model()->index(0, 0, texture);
  // The first value row is drawn right under its texture's row, with no gap.
  EXPECT_EQ(tree.visualRect(first).top(), tree.visualRect(texture).bottom() + 1);
  // Left is 9 * 8 = 72, since texture 9 is the tenth in the first row.
  const char* texts[] = {"Left: 72", "Top: 0", "Width: 99", "Height: 8", "Flags: 0"};
  for (int k = 0; k < 5; ++k) {
    const QModelIndex child = tree.model()->index(k, 0, texture);
    EXPECT_EQ(child.data().toString(), texts[k]);
    // The children take absolute indices 57 to 61 and map back through nodeAt.
    EXPECT_EQ(tree.absoluteIndex(child), 2 + 6 * 9 + 1 + k);
    EXPECT_EQ(tree.nodeAt(2 + 6 * 9 + 1 + k), child);
    EXPECT_EQ(child.parent(), texture);
  }
  EXPECT_EQ(tree.nodeCount(), 3 + 6 * 200);
  EXPECT_EQ(tree.text(tree.nodeCount() - 1), "Canvas height: 64");
}

TEST_F(MainWindowTest, PictureClickClosesWhatWasOpen) {
  const QString path = save("grid.jam", gridOfTextures(200));
  TFQuarvel2& w = make();
  w.resize(600, 500);
  w.show();
  w.OpenDocument(path);
  TextureTreeView& tree = *w.JAMTreeNT;
  // The user opened texture 5 and texture 9, and closed the count node.
  const QModelIndex five = tree.nodeAt(2 + 6 * 5);
  tree.setExpanded(five, true);
  tree.setExpanded(tree.nodeAt(2 + 6 * 9), true);
  tree.setExpanded(tree.nodeAt(1), false);

  // x = 7 * 8 + 3 = 59 lies in texture 7 of the first row.
  w.JAMImage32MouseDown(Qt::LeftButton, {}, 7 * 8 + 3, 3);
  EXPECT_EQ(doc().SelectedTexture(), 7);
  const QModelIndex seven = tree.nodeAt(2 + 6 * 7);
  EXPECT_EQ(tree.selectedNode(), seven);
  EXPECT_TRUE(tree.isExpanded(seven));
  EXPECT_FALSE(tree.isExpanded(five));
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(1)));
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(0)));
  // After the click only texture 7 is open among all 200; the closed count node is opened again so
  // that the selection can be seen.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(tree.isExpanded(tree.nodeAt(2 + 6 * i)), i == 7) << i;

  // The next click closes texture 7 again.
  w.JAMImage32MouseDown(Qt::LeftButton, {}, 3, 8 + 3);
  EXPECT_EQ(doc().SelectedTexture(), 32);
  EXPECT_FALSE(tree.isExpanded(seven));
  EXPECT_TRUE(tree.isExpanded(tree.nodeAt(2 + 6 * 32)));
}

TEST_F(MainWindowTest, TreeColumnIsWideEnoughForEveryShownText) {
  // Five-digit IDs, value nodes shown as they open, a value entered wider.
  const QString path = save("s.jam",
                            withTextures(64, {{0, 0, 8, 8, 65535}, {8, 0, 8, 8, 7}}));
  TFQuarvel2& w = make();
  w.resize(600, 500);
  w.show();
  w.OpenDocument(path);
  TextureTreeView& tree = *w.JAMTreeNT;
  // Every node shown: its indentation, picture and text within the column.
  auto fits = [&] {
    for (QModelIndex n = tree.model()->index(0, 0); n.isValid(); n = tree.indexBelow(n)) {
      // A row needs one indentation per level plus one, the icon width and the text width, and all
      // of it must fit in column 0.
      const int needed = tree.indentation() * (TextureTreeView::level(n) + 1) + tree.iconSize().width() +
                         tree.fontMetrics().horizontalAdvance(n.data().toString());
      if (needed > tree.header()->sectionSize(0)) return false;
    }
    return true;
  };
  EXPECT_TRUE(fits());
  tree.setExpanded(tree.nodeAt(2), true);
  tree.setExpanded(tree.nodeAt(8), true);
  EXPECT_TRUE(fits());
  // A 19-digit value entered for texture 1's Width must widen the column as well.
  tree.showEnteredValue(1, HeaderField::Width, 1234567890123456789LL);
  EXPECT_TRUE(fits());
}

TEST_F(MainWindowTest, PointerMappingAtZoomThreeScrolled) {
  const QString path = save("z.jam", samples::makeExample);
  TFQuarvel2& w = make();
  w.resize(454, 500);
  w.show();
  w.OpenDocument(path);
  w.TBZoomInClick();
  w.TBZoomInClick();
  w.JAMImage32->horizontalScrollBar()->setValue(30);
  // Scrolling right by 30 makes the horizontal offset -30.
  ASSERT_EQ(w.JAMImage32->offsetHorz(), -30);
  w.JAMImage32MouseMove({}, 100, 10);
  // At zoom 3: X = (100 + 30) / 3 = 43.3, shown as 43; Y = 10 / 3 = 3.3, shown as 3.
  EXPECT_EQ(w.statusText(0), "X: 43");
  EXPECT_EQ(w.statusText(1), "Y: 3");
  // Beyond the picture the values run on.
  w.JAMImage32MouseMove({}, 1000, 0);
  // Past the picture the numbers are not clamped: (1000 + 30) / 3 = 343.3, shown as 343.
  EXPECT_EQ(w.statusText(0), "X: 343");
  // Leaving the view blanks both values but keeps their labels.
  w.JAMImage32MouseLeave();
  EXPECT_EQ(w.statusText(0), "X: ");
  EXPECT_EQ(w.statusText(1), "Y: ");
}

TEST_F(MainWindowTest, ZoomStaysWithinOneToFive) {
  const QString path = save("z.jam", samples::makeExample);
  TFQuarvel2& w = make();
  w.OpenDocument(path);
  // Six clicks from 1 would reach 7, but the zoom stops at 5 and zoom in is disabled there.
  for (int i = 0; i < 6; ++i) w.TBZoomInClick();
  EXPECT_EQ(state.ZoomFactor, 5);
  EXPECT_FALSE(w.TBZoomIn->isEnabled());
  EXPECT_EQ(w.JAMImage32->scale(), 5.0);
  w.TBZoomResetClick();
  EXPECT_EQ(state.ZoomFactor, 1);
  // Zoom out at 1 does nothing.
  w.TBZoomOutClick();
  EXPECT_EQ(state.ZoomFactor, 1);
  EXPECT_FALSE(w.TBZoomOut->isEnabled());
}

// The canvas position under a point of the view's client area, unrounded.
QPointF pictureAt(TFQuarvel2& w, QPointF p) {
  // The offset is negative when the view is scrolled, so subtracting it adds the scrolled distance
  // before dividing by the zoom.
  return {(p.x() - w.JAMImage32->offsetHorz()) / w.JAMImage32->scale(),
          (p.y() - w.JAMImage32->offsetVert()) / w.JAMImage32->scale()};
}

class ZoomTest : public MainWindowTest {
 protected:
  // A window on screen with a sheet taller than its view.
  TFQuarvel2& showTallSheet() {
    // A 768-pixel-tall canvas in a 300-pixel-tall window, so the view always has vertical room to
    // scroll.
    const QString path = save("tall.jam", withTextures(768, {{0, 0, 16, 16, 1}}));
    TFQuarvel2& w = make();
    w.resize(454, 300);
    w.show();
    w.OpenDocument(path);
    return w;
  }
};

TEST_F(ZoomTest, ZoomKeepsTheViewCentreOrThePointUnderThePointer) {
  TFQuarvel2& w = showTallSheet();
  CanvasView* view = w.JAMImage32;
  // Scrolled so the centre is well away from the top; otherwise a point near the top could be held
  // simply by clamping.
  view->verticalScrollBar()->setValue(200);
  const QPointF centre = view->centre();
  ASSERT_GT(centre.y(), 50);
  bool handled = false;

  // Each step: what it does, the point that must stay, and whether the horizontal range allows
  // it to (at zoom 1 the picture is narrower than the view and cannot scroll sideways).
  const struct Step {
    const char* name;
    std::function<void()> act;
    QPointF anchor;
    int zoom;
    bool checkX;
  } steps[] = {
      {"button in", [&] { w.TBZoomInClick(); }, centre, 2, false},
      {"button in again", [&] { w.TBZoomInClick(); }, centre, 3, true},
      {"ctrl+wheel in over the picture", [&] { w.FormMouseWheel(view, Qt::ControlModifier, 120, {40, 30}, handled); },
       {40, 30}, 4, true},
      {"ctrl+wheel out over the picture", [&] { w.FormMouseWheel(view, Qt::ControlModifier, -120, {200, 90}, handled); },
       {200, 90}, 3, true},
      {"two half notches make one step",
       [&] {
         // A delta of 60 is half a notch: the first one alone leaves the zoom at 3, and only the
         // second completes the step.
         w.FormMouseWheel(view, Qt::ControlModifier, 60, {70, 20}, handled);
         ASSERT_EQ(state.ZoomFactor, 3);
         w.FormMouseWheel(view, Qt::ControlModifier, 60, {70, 20}, handled);
       },
       {70, 20}, 4, true},
      {"ctrl+wheel elsewhere in the window", [&] { w.FormMouseWheel(&w, Qt::ControlModifier, -120, {5, 5}, handled); },
       centre, 3, true},
      {"button out", [&] { w.TBZoomOutClick(); }, centre, 2, true},
      {"reset", [&] { w.TBZoomResetClick(); }, centre, 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The same view point is mapped to canvas coordinates before and after, so the anchor must
    // show the same canvas spot.
    const QPointF before = pictureAt(w, step.anchor);
    step.act();
    EXPECT_EQ(state.ZoomFactor, step.zoom);
    EXPECT_EQ(view->scale(), step.zoom);
    const QPointF after = pictureAt(w, step.anchor);
    // Scroll positions are whole screen pixels: the point may move by half of one.
    EXPECT_NEAR(after.y(), before.y(), 0.5 / step.zoom);
    if (step.checkX) {
      EXPECT_NEAR(after.x(), before.x(), 0.5 / step.zoom);
    }
  }
  // The steps end at zoom 1 after the reset.
  EXPECT_TRUE(w.TBZoomIn->isEnabled());
  EXPECT_FALSE(w.TBZoomOut->isEnabled());
}

TEST_F(ZoomTest, CtrlWheelOverThePictureZoomsAndThePlainWheelScrolls) {
  TFQuarvel2& w = showTallSheet();
  QWidget* viewport = w.JAMImage32->viewport();
  auto turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(60, 80);
    // Arguments: local and global position, no pixel delta, a vertical angle delta, no buttons,
    // the modifiers, no scroll phase, not inverted.
    QWheelEvent e(at, viewport->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
  };
  turn(120, Qt::ControlModifier);
  EXPECT_EQ(state.ZoomFactor, 2);
  // The point under the pointer stayed: canvas (60, 80) is now drawn at view (60, 80).
  EXPECT_EQ(pictureAt(w, {60, 80}), QPointF(60, 80));
  const int top = w.JAMImage32->verticalScrollBar()->value();
  turn(-120, {});
  EXPECT_EQ(state.ZoomFactor, 2);
  // Without Ctrl, a turn towards the user (-120) scrolls down by 120 pixels and leaves the zoom
  // alone.
  EXPECT_EQ(w.JAMImage32->verticalScrollBar()->value(), top + 120);
  turn(-120, Qt::ControlModifier);
  EXPECT_EQ(state.ZoomFactor, 1);
}

TEST_F(MainWindowTest, GridButtonTogglesTheOption) {
  const QString path = save("g.jam", withTextures(32, {{0, 0, 16, 16, 1}, {16, 0, 16, 16, 2}}));
  TFQuarvel2& w = make();
  w.OpenDocument(path);
  // The grid is on after loading unless turned off first.
  ASSERT_TRUE(w.TBGrid->isChecked());
  w.TBGridClick();
  EXPECT_FALSE(state.ShowGrid);
  EXPECT_FALSE(w.TBGrid->isChecked());
  // Pixel (16, 0), on the edge the two textures share, reads 0xFF404040 once the grid is off.
  EXPECT_EQ(w.JAMImage32->bitmap().pixel(16, 0), 0xFF404040u);
}

TEST_F(MainWindowTest, WheelScrollsThePictureFromAnywhereInTheWindow) {
  const QString path = save("w.jam", samples::makeExample);
  TFQuarvel2& w = make();
  w.resize(454, 300);
  w.show();
  w.OpenDocument(path);
  for (int i = 0; i < 4; ++i) w.TBZoomInClick();
  QScrollBar* bar = w.JAMImage32->verticalScrollBar();
  // The range must exceed 360 so that the case starting at 360 is not clamped.
  ASSERT_GT(bar->maximum(), 360);
  // Wheel turns as they arrive: over the picture at its view; elsewhere (the status bar, the
  // tool bar), where no control takes them, at the window, which scrolls the picture.
  const struct {
    const char* name;
    QWidget* under;
    int start, delta, after;
  } cases[] = {
      {"picture, towards the user", w.JAMImage32->viewport(), 0, -120, 120},
      {"picture, away from the user", w.JAMImage32->viewport(), 240, 120, 120},
      {"window, towards the user", &w, 0, -120, 120},
      {"window, two notches away", &w, 360, 240, 120},
      {"window, half a notch", &w, 120, -60, 180},
      {"window, at the top, away from the user", &w, 0, 120, 0},
  };
  // One notch scrolls 120 pixels and a half notch 60, e.g. 120 - (-60) = 180; turning away from
  // the user at 0 stays at 0, and two notches from 360 give 360 - 240 = 120.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar->setValue(c.start);
    const QPointF at(5, 5);
    QWheelEvent turn(at, c.under->mapToGlobal(at), {}, {0, c.delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(c.under, &turn);
    EXPECT_EQ(bar->value(), c.after);
    // A plain wheel never changes the zoom, wherever it lands.
    EXPECT_EQ(state.ZoomFactor, 5);
  }
}

TEST_F(MainWindowTest, BlackFixReplacesPureBlackOnly) {
  // 256 x 2 all black: 512 pixels, every one becomes 0x080808.
  const QString black = save("b.jam", withTextures(2, {{0, 0, 4, 2, 1}}, 0x000000));
  TFQuarvel2& w = make();
  w.OpenDocument(black);
  w.Fixblacktransparency1Click(nullptr);
  EXPECT_EQ(w.statusText(2), "512 pixels 'fixed'.");
  EXPECT_TRUE(doc().Modified());
  const Bitmap& canvas = *doc().jam()->Canvas;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(canvas.pixel(x, y), 0x080808u);

  // A second run finds nothing and changes nothing.
  w.ShowApplicationHint("kept");
  w.Fixblacktransparency1Click(nullptr);
  EXPECT_EQ(w.statusText(2), "kept");

  // Black in the corners of a canvas is found; near-black stays; an unmodified document stays so.
  const QString corners = save("c.jam", [](THWJAM& jam) {
    samples::makeEmpty(jam, 1, 8);
    // The fill 0x000008 is near-black and must survive; only the four exactly black corner pixels
    // count.
    jam.Canvas->fill(0x000008);
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 7}, {255, 7}}) jam.Canvas->setPixel(x, y, 0);
  });
  w.OpenDocument(corners);
  w.Fixblacktransparency1Click(nullptr);
  EXPECT_EQ(w.statusText(2), "4 pixels 'fixed'.");
  EXPECT_EQ(doc().jam()->Canvas->pixel(255, 7), 0x080808u);
  EXPECT_EQ(doc().jam()->Canvas->pixel(1, 1), 0x000008u);

  // With no black pixel the run leaves the document unmodified.
  const QString clean = save("d.jam", withTextures(4, {{0, 0, 4, 4, 1}}, 0x101010));
  w.OpenDocument(clean);
  w.Fixblacktransparency1Click(nullptr);
  EXPECT_FALSE(doc().Modified());
}

TEST_F(MainWindowTest, BlackFixOnSixteenBitCanvasAndEmptyCanvas) {
  // A canvas of height 0: nothing to scan, nothing changed.
  const QString path = save("e.jam", withTextures(0, {}));
  TFQuarvel2& w = make();
  w.OpenDocument(path);
  w.Fixblacktransparency1Click(nullptr);
  EXPECT_FALSE(doc().Modified());

  // A 5-6-5 canvas (as a canvas import leaves it) is fixed the same way and saved as 0x0841.
  const QString other = save("f.jam", withTextures(1, {{0, 0, 1, 1, 1}}, 0x000000));
  w.OpenDocument(other);
  doc().jam()->Canvas->setPixelFormat(PixelFormat::Rgb565);
  // One of the 256 black pixels is made non-black, so 256 - 1 = 255 are fixed.
  doc().jam()->Canvas->setPixel(3, 0, 0xF8FCF8);
  w.Fixblacktransparency1Click(nullptr);
  EXPECT_EQ(w.statusText(2), "255 pixels 'fixed'.");
  const Bitmap& canvas = *doc().jam()->Canvas;
  // The first pixel's two bytes, read low byte first, must equal 0x0841, i.e. 0x080808 packed as
  // 5-6-5: (8 >> 3) << 11 | (8 >> 2) << 5 | (8 >> 3) = 0x800 + 0x40 + 0x1.
  EXPECT_EQ(canvas.scanLine(0)[0] | (canvas.scanLine(0)[1] << 8), 0x0841);
}

TEST_F(MainWindowTest, EscapedErrorsShowInABoxWithTheApplicationTitle) {
  const QString path = save("x.jam", samples::makeExample);
  TFQuarvel2& w = make();
  w.OpenDocument(path);
  // runGuarded catches the exception and reports it through the host; the box's caption is the
  // window's current title, document name included.
  runGuarded([] { throw std::runtime_error("Something broke"); });
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, "Quarvel2000 - [ x.jam ]");
  EXPECT_EQ(host.messages[0].text, "Something broke");
  EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
}

}  // namespace
}  // namespace quarvel::testing
