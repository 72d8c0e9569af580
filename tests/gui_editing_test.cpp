// The editing commands of the main window through the scripted modal host: every entry point,
// add, delete, properties, canvas height and the edits from the tree with their refusals, a
// document without textures, and undo and redo of each change, compared by the saved bytes.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "dialogs/Quarvel2TextureProperties.h"
#include "editor/canvas_view.h"
#include "document/document_commands.h"
#include "ui/error_handler.h"
#include "editor/texture_tree.h"
#include "jam/document_edits.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using MB = MessageButton;
using Bytes = std::vector<std::uint8_t>;

constexpr QRgb kSelectedFrame = 0xFFFF0000;  // the default selection colour, pure red
constexpr QRgb kNormalFrame = 0xFF00FF00;

// Builds on MainWindowTest, whose host answers each modal from queued answers and records what was
// shown; the helpers below load a document into a window, queue answers for the properties dialog
// and read back the document, the tree and the view.
class EditingTest : public MainWindowTest {
 protected:
  // A main window with its properties dialog, showing the document made by fill.
  TFQuarvel2& open(const std::function<void(THWJAM&)>& fill, const QString& name = "sheet.jam") {
    // The file is written before make builds the window, and the dialog is attached before
    // OpenDocument, so the loaded window already has a properties dialog; looped cases call this
    // again to start from the saved file.
    const QString path = save(name, fill);
    make();
    dialog = std::make_unique<TFTextureProperties>(host);
    window->FTextureProperties = dialog.get();
    window->OpenDocument(path);
    return *window;
  }

  // Answers the next properties dialog: act may change it and press OK; a dialog that is still
  // open afterwards is cancelled.
  void answerDialog(std::function<void(TFTextureProperties&)> act = {}) {
    // Queued, not run here: the host calls it when the window shows its next dialog and takes its
    // return value as the dialog's result.
    host.dialogAnswers.push_back([act = std::move(act)](QDialog& d) {
      auto& props = dynamic_cast<TFTextureProperties&>(d);
      // Starts as Rejected, so a dialog closed without accepting reports Rejected.
      props.setResult(QDialog::Rejected);
      // Shown so that isVisible afterwards tells whether act closed it.
      props.show();
      if (act) act(props);
      if (props.isVisible()) props.reject();
      return props.result();
    });
  }
  // Same as answerDialog, with BOK clicked after the change; the later checks treat that click as
  // confirming the dialog.
  void answerDialogWithOk(std::function<void(TFTextureProperties&)> change = {}) {
    answerDialog([change = std::move(change)](TFTextureProperties& d) {
      if (change) change(d);
      d.BOK->click();
    });
  }

  THWJAM& jam() { return *doc().jam(); }
  // The whole document as its file encoding, so one comparison covers the count, every header and
  // the canvas.
  Bytes bytes() { return jam().encodeFile(); }
  TextureTreeView& tree() { return *window->JAMTreeNT; }
  // Node layout the tests rely on: 0 is the root and 1 the count node, texture i has six nodes
  // from 2 + 6 * i (its ID node, then Left, Top, Width, Height, Flags), and the last is the
  // canvas-height node, so n textures give 3 + 6 * n nodes; e.g. 2 + 6 * 1 + 3 = 11 is the Width
  // of texture 1.
  void selectNode(int absoluteIndex) { tree().setSelectedNode(tree().nodeAt(absoluteIndex)); }
  // Reads the window's displayed bitmap, where frames and the selection are drawn, not the
  // document canvas.
  QRgb viewPixel(int x, int y) { return window->JAMImage32->bitmap().pixel(x, y); }

  // Every node: text, level, picture and tag, in display order.
  std::vector<QString> treeNodes() {
    std::vector<QString> nodes;
    for (int i = 0; i < tree().nodeCount(); ++i) {
      const QModelIndex n = tree().nodeAt(i);
      // Each node becomes one string of its text, level, picture role and tag, so two lists differ
      // if any of these differ.
      nodes.push_back(QStringLiteral("%1|%2|%3|%4")
                          .arg(n.data().toString())
                          .arg(TextureTreeView::level(n))
                          .arg(n.data(TextureTreeModel::kPictureRole).toInt())
                          .arg(TextureTreeView::tag(n)));
    }
    return nodes;
  }
  // The tree shows the document as it is: as a rebuild from the document would.
  void expectTreeShowsTheDocument() {
    const std::vector<QString> shown = treeNodes();
    // The rebuild makes fresh nodes from the document; if an edit had patched the tree wrongly,
    // the strings taken before it differ.
    window->BuildTextureTree();
    EXPECT_EQ(shown, treeNodes());
  }

  // Owned here; the window holds only the raw pointer in FTextureProperties.
  std::unique_ptr<TFTextureProperties> dialog;
};

// Five textures in a row; texture 1 overlaps texture 2.
const auto kFive = withTextures(64, {{0, 0, 16, 16, 10}, {16, 0, 16, 16, 11}, {24, 8, 16, 16, 12},
                                     {64, 0, 16, 16, 13}, {96, 0, 16, 16, 14}});

TEST_F(EditingTest, EveryEntryPointReachesItsCommand) {
  const QString path = save("sheet.jam", kFive);
  make();
  dialog = std::make_unique<TFTextureProperties>(host);
  window->FTextureProperties = dialog.get();
  // Shown with a size so that the picture viewport and the tree's node rectangles have positions
  // for the double clicks below.
  window->resize(600, 500);
  window->show();
  window->OpenDocument(path);
  TFQuarvel2& w = *window;

  // Delivers a left double click at a local point, with the matching global point, straight to the
  // widget, without the event queue.
  auto doubleClick = [](QWidget* target, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  };
  enum Shows { Dialog, Confirm, HeightInput };
  struct Case {
    const char* name;
    std::function<void()> trigger;
    Shows shows;
  };
  // Every case declines what it raises, so one window serves them all and the document must stay
  // unchanged throughout.
  const Case cases[] = {
      {"Add texture menu item", [&] { w.Addtexture1->trigger(); }, Dialog},
      {"New texture button", [&] { w.TBNewTexture->click(); }, Dialog},
      {"Texture properties menu item", [&] { w.Textureproperties1->trigger(); }, Dialog},
      {"double click on the picture", [&] { doubleClick(w.JAMImage32->viewport(), {5, 5}); }, Dialog},
      {"Delete texture menu item", [&] { w.Deletetexture1->trigger(); }, Confirm},
      {"Delete texture button", [&] { w.TBDeleteTexture->click(); }, Confirm},
      {"Change Canvas Height menu item", [&] { w.ChangeCanvasHeight1->trigger(); }, HeightInput},
      {"double click on the canvas-height node", [&] {
         const QModelIndex node = tree().nodeAt(tree().canvasHeightNodeIndex());
         tree().setSelectedNode(node);
         doubleClick(tree().viewport(), tree().visualRect(node).center());
       }, HeightInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records from the previous case are emptied so each case's counts start at zero.
    host.dialogs.clear();
    host.messages.clear();
    host.inputs.clear();
    if (c.shows == Dialog) answerDialog();
    // Declining the confirmation still records one message.
    if (c.shows == Confirm) host.messageAnswers = {MB::No};
    // nullopt answers the height prompt as a Cancel.
    if (c.shows == HeightInput) host.inputAnswers = {std::nullopt};
    c.trigger();
    EXPECT_EQ(host.dialogs, (c.shows == Dialog ? std::vector<QString>{"FTextureProperties"} : std::vector<QString>{}));
    EXPECT_EQ(host.messages.size(), c.shows == Confirm ? 1u : 0u);
    ASSERT_EQ(host.inputs.size(), c.shows == HeightInput ? 1u : 0u);
    if (c.shows == HeightInput) {
      EXPECT_EQ(host.inputs[0].caption, "Canvas height");
      EXPECT_EQ(host.inputs[0].prompt, "New value (max: 768) :");
      // The initial value is kFive's canvas height, 64.
      EXPECT_EQ(host.inputs[0].initial, "64");
    }
    EXPECT_FALSE(doc().Modified());
  }
  EXPECT_EQ(jam().TextureCount, 5);
}

TEST_F(EditingTest, AddAppendsTheConfirmedHeaderAndMarksIt) {
  TFQuarvel2& w = open(kFive);
  // Texture 3 is selected first to show that adding leaves the selection where it was.
  doc().select(3);
  answerDialog();  // cancelled: nothing changes
  // A cancelled dialog records no history step, so Undo stays disabled.
  w.Addtexture1Click();
  EXPECT_EQ(jam().TextureCount, 5);
  EXPECT_FALSE(doc().Modified());
  EXPECT_FALSE(w.Undo1->isEnabled());

  answerDialogWithOk();
  w.Addtexture1Click();
  ASSERT_EQ(jam().TextureCount, 6);
  // With OK and no edits, the appended header is exactly NewTextureTemplate.
  EXPECT_EQ(jam().Headers[5], NewTextureTemplate);
  EXPECT_EQ(doc().SelectedTexture(), 3);
  EXPECT_TRUE(doc().Modified());
  // Six textures give 3 + 6 * 6 = 39 nodes; node 2 + 6 * 5 = 32 is the new texture's ID node.
  EXPECT_EQ(tree().nodeCount(), 3 + 6 * 6);
  EXPECT_EQ(tree().text(2 + 6 * 5), "Texture ID: 0");
  // The new 256 x 64 texture at the top left is drawn in the selection colour, over the others.
  EXPECT_EQ(viewPixel(70, 0), kSelectedFrame);

  answerDialogWithOk([](TFTextureProperties& d) {
    d.ETextureID->setText("300");
    d.ELeft->setText("40");
    d.ETop->setText("20");
  });
  w.Addtexture1Click();
  ASSERT_EQ(jam().TextureCount, 7);
  EXPECT_EQ(jam().Headers[6].TextureID, 300);
  // Offset counts bytes from the canvas start, 512 per row and 2 per pixel: left 40 and top 20
  // give 20 * 512 + 40 * 2 = 10320.
  EXPECT_EQ(jam().Headers[6].Offset, 20 * 512 + 80);
}

TEST_F(EditingTest, AddIsRefusedWhenTheTableIsFull) {
  TFQuarvel2& w = open(kFive);
  // The table is filled by hand, outside any command, so the document stays unmodified and only
  // the refusal is checked.
  jam().Headers.resize(kMaxTextureCount);
  jam().TextureCount = kMaxTextureCount;
  w.Addtexture1Click();
  // The limit is checked before any dialog opens.
  EXPECT_TRUE(host.dialogs.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(host.messages[0].text, "Error: A JAM holds at most 32767 textures.");
  EXPECT_EQ(jam().TextureCount, kMaxTextureCount);
  EXPECT_FALSE(doc().Modified());
}

TEST_F(EditingTest, DeleteAsksThenFillsAndKeepsTheSelectionInTheTable) {
  TFQuarvel2& w = open(kFive);
  // Node 2 + 6 * 1 = 8 is the ID node of texture 1; selecting it makes texture 1 the document's
  // selection.
  selectNode(2 + 6 * 1);
  ASSERT_EQ(doc().SelectedTexture(), 1);
  host.messageAnswers = {MB::Yes};
  w.Deletetexture1Click();
  ASSERT_EQ(host.messages.size(), 1u);
  // The question names the texture's ID, 11, not its index 1.
  EXPECT_EQ(host.messages[0].text, "Are you sure you want to delete texture 11 ?");
  EXPECT_EQ(host.messages[0].caption, "Confirm");
  EXPECT_EQ(host.messages[0].buttons, (std::vector<MB>{MB::Yes, MB::No}));
  ASSERT_EQ(jam().TextureCount, 4);
  // Later headers move down one place; the selection index stays 1 and so now names the texture
  // that followed.
  EXPECT_EQ(jam().Headers[1].TextureID, 12);  // the former texture 2 is texture 1, and selected
  EXPECT_EQ(doc().SelectedTexture(), 1);
  EXPECT_EQ(tree().nodeCount(), 3 + 6 * 4);
  // The rectangle (16, 0)-(31, 15) is filled, with the part of texture 2 inside it.
  for (const QPoint p : {QPoint(17, 1), QPoint(30, 14), QPoint(25, 9)})
    EXPECT_EQ(jam().Canvas->pixel(p.x(), p.y()), 0x68B8C8u);
  // (33, 9) lies inside texture 2 but outside the deleted rectangle, so the fill stops at the
  // deleted texture's edges.
  EXPECT_EQ(jam().Canvas->pixel(33, 9), 0x404040u);
  // No texture is marked until the next redraw that passes the selection.
  EXPECT_EQ(viewPixel(24, 8), kNormalFrame);
  EXPECT_TRUE(doc().Modified());

  // Deleting the last texture of the list selects the new last one.
  selectNode(2 + 6 * 3);
  host.messageAnswers = {MB::Yes};
  w.Deletetexture1Click();
  EXPECT_EQ(jam().TextureCount, 3);
  EXPECT_EQ(doc().SelectedTexture(), 2);
}

TEST_F(EditingTest, DeleteRefusals) {
  struct Case {
    const char* name;
    std::function<void(THWJAM&)> document;
    std::vector<MB> answers;
    std::vector<QString> messages;
  };
  const Case cases[] = {
      {"the only texture", withTextures(16, {{0, 0, 4, 4, 7}}), {}, {"Error: You can't delete the last texture"}},
      {"answered No", kFive, {MB::No}, {"Are you sure you want to delete texture 10 ?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFQuarvel2& w = open(c.document);
    host.messages.clear();
    // An empty answer list suits the only-texture case, where no question is asked.
    host.messageAnswers.assign(c.answers.begin(), c.answers.end());
    const Bytes before = bytes();
    w.Deletetexture1Click();
    EXPECT_EQ(host.texts(), c.messages);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(doc().Modified());
  }
}

TEST_F(EditingTest, ADocumentWithoutTexturesIsNeverReadPastItsTable) {
  TFQuarvel2& w = open(withTextures(16, {}));
  const Bytes before = bytes();
  w.Deletetexture1Click();
  // Both commands report in status panel 2 instead of a message box; the panel is emptied between
  // them so the second check sees its own write.
  EXPECT_EQ(w.statusText(2), "This JAM holds no textures.");
  w.setStatusText(2, "");
  w.Textureproperties1Click();
  EXPECT_EQ(w.statusText(2), "This JAM holds no textures.");
  w.setStatusText(2, "");
  // The tree has no texture nodes; its count node does nothing.
  selectNode(1);
  w.JAMTreeNTDblClick();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_TRUE(host.inputs.empty());
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(doc().Modified());

  // Adding still works, and the new texture can then be edited.
  answerDialogWithOk();
  w.Addtexture1Click();
  EXPECT_EQ(jam().TextureCount, 1);
  // From an empty table the new texture is index 0 and becomes the selection, so
  // Textureproperties1Click then edits it.
  EXPECT_EQ(doc().SelectedTexture(), 0);
  answerDialogWithOk([](TFTextureProperties& d) { d.ETextureID->setText("4"); });
  w.Textureproperties1Click();
  EXPECT_EQ(jam().Headers[0].TextureID, 4);
}

TEST_F(EditingTest, PropertiesWriteTheWholeHeaderBack) {
  TFQuarvel2& w = open(kFive);
  selectNode(2 + 6 * 2);
  // The expected header is copied before the byte is poked and then given the same byte, so the
  // equality fails if the dialog writes back only the fields it shows.
  THWJAM_HEADER expected = jam().Headers[2];
  jam().Headers[2].Reserved2[3] = 0x5A;  // bytes the dialog does not show pass through
  expected.Reserved2[3] = 0x5A;
  expected.TextureID = 77;
  expected.Flags = 0x0008;
  answerDialogWithOk([](TFTextureProperties& d) {
    d.ETextureID->setText("77");
    d.flagBox(8)->setChecked(true);
  });
  w.Textureproperties1Click();
  EXPECT_EQ(jam().Headers[2], expected);
  EXPECT_EQ(tree().text(2 + 6 * 2), "Texture ID: 77");
  // (24, 8) is texture 2's top left corner; after the edit the view is redrawn with it selected.
  EXPECT_EQ(viewPixel(24, 8), kSelectedFrame);
  EXPECT_TRUE(doc().Modified());

  // Confirmed without a change, it still counts as an edit.
  window->document().markSaved();
  answerDialogWithOk();
  w.Textureproperties1Click();
  EXPECT_EQ(jam().Headers[2], expected);
  EXPECT_TRUE(doc().Modified());
}

TEST_F(EditingTest, CanvasHeightAnswers) {
  struct Case {
    std::optional<QString> answer;
    int height;              // afterwards
    QString message;         // shown, if any
  };
  // "$20" is read as hexadecimal, 32; out-of-range and non-numeric answers keep 64 and show an
  // error, while "64" or Cancel change nothing and leave the document unmodified.
  const Case cases[] = {
      {"128", 128, {}},
      {"0", 0, {}},
      {"768", 768, {}},
      {"$20", 32, {}},
      {"769", 64, "Error: Canvas height must be between 0 and 768"},
      {"-1", 64, "Error: Canvas height must be between 0 and 768"},
      {"abc", 64, "Error: 'abc' is not a valid integer value"},
      {"", 64, "Error: '' is not a valid integer value"},
      {"64", 64, {}},
      {std::nullopt, 64, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(Cancel)").toStdString());
    TFQuarvel2& w = open(kFive);
    host.messages.clear();
    host.inputAnswers = {c.answer};
    w.ChangeCanvasHeight1Click();
    EXPECT_EQ(jam().CanvasHeight, c.height);
    EXPECT_EQ(jam().Canvas->height(), c.height);
    EXPECT_EQ(host.texts(), c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
    // Only an actual change of height marks the document.
    EXPECT_EQ(doc().Modified(), c.height != 64);
    EXPECT_EQ(tree().text(tree().nodeCount() - 1), QStringLiteral("Canvas height: %1").arg(c.height));
    EXPECT_EQ(window->JAMImage32->bitmap().height(), c.height);
    // Growing from 64 to 128 rows fills the new rows 64..127 with 0x68B8C8, the same colour the
    // delete fills with, while (255, 63) in the old last row stays 0x404040.
    if (c.height == 128) {
      EXPECT_EQ(jam().Canvas->pixel(0, 64), 0x68B8C8u);
      EXPECT_EQ(jam().Canvas->pixel(255, 127), 0x68B8C8u);
      EXPECT_EQ(jam().Canvas->pixel(255, 63), 0x404040u);
    }
  }
}

TEST_F(EditingTest, ValuesEditedFromTheTree) {
  struct Case {
    const char* name;
    int node;  // a node of texture 1: left 16, top 0, 16 x 16, ID 11
    QString caption, initial;
    std::optional<QString> answer;
    std::function<void(const THWJAM_HEADER&)> check;
    QString nodeText;  // the edited node afterwards
    QString message;
  };
  // id(v) makes a check that the header's ID is v.
  auto id = [](int v) { return [v](const THWJAM_HEADER& h) { EXPECT_EQ(h.TextureID, v); }; };
  // t = 8 is texture 1's ID node; t + 1 to t + 5 are its Left, Top, Width, Height and Flags.
  const int t = 2 + 6;
  const QString idError = "Error: The texture ID must be under 1791";
  // IDs: 1791 is taken, 1792 refused, 65537 stored as 65537 - 65536 = 1, -1 read as 65535 and
  // refused, a non-number dropped without a message. Width takes "0x20" = 32, height 70000 wraps
  // to 70000 - 65536 = 4464, and Top 10 with left 16 gives 10 * 512 + 16 * 2 = 5152.
  const Case cases[] = {
      {"ID 1791", t, "Texture ID", "11", "1791", id(1791), "Texture ID: 1791", {}},
      {"ID 1792 refused", t, "Texture ID", "11", "1792", id(11), "Texture ID: 11", idError},
      {"ID 65537 is 1", t, "Texture ID", "11", "65537", id(1), "Texture ID: 1", {}},
      {"ID -1 is 65535, refused", t, "Texture ID", "11", "-1", id(11), "Texture ID: 11", idError},
      {"ID not a number, ignored", t, "Texture ID", "11", "eleven", id(11), "Texture ID: 11", {}},
      {"ID cancelled", t, "Texture ID", "11", std::nullopt, id(11), "Texture ID: 11", {}},
      {"width", t + 3, "Width", "16", "0x20", [](const THWJAM_HEADER& h) { EXPECT_EQ(h.Width, 32); }, "Width: 32", {}},
      {"height 70000 wraps", t + 4, "Height", "16", "70000",
       [](const THWJAM_HEADER& h) { EXPECT_EQ(h.Height, 4464); }, "Height: 4464", {}},
      {"top", t + 2, "Top", "0", "10", [](const THWJAM_HEADER& h) { EXPECT_EQ(h.Offset, 10 * 512 + 32); },
       "Top: 10", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFQuarvel2& w = open(kFive);
    selectNode(c.node);
    ASSERT_EQ(doc().SelectedTexture(), 1);
    const THWJAM_HEADER before = jam().Headers[1];
    host.messages.clear();
    host.inputAnswers = {c.answer};
    w.JAMTreeNTDblClick();
    ASSERT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(host.inputs[0].caption, c.caption);
    EXPECT_EQ(host.inputs[0].prompt, "New value: ");
    EXPECT_EQ(host.inputs[0].initial, c.initial);
    c.check(jam().Headers[1]);
    EXPECT_EQ(tree().text(c.node), c.nodeText);
    EXPECT_EQ(host.texts(), c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
    // The document is marked exactly when the stored header changed, so refusals, cancels and
    // ignored answers leave it clean.
    EXPECT_EQ(doc().Modified(), jam().Headers[1] != before);
    // The host serves every case, so its input record is emptied for the next one.
    host.inputs.clear();
  }
}

TEST_F(EditingTest, LeftBeyondTheRowRunsOnAndOnlyItsNodeChanges) {
  TFQuarvel2& w = open(withTextures(64, {{0, 0, 8, 8, 1}, {20, 10, 8, 8, 2}}));
  selectNode(2 + 6 + 1);
  host.inputAnswers = {"300"};
  w.JAMTreeNTDblClick();
  // Left 300 gives 10 * 512 + 300 * 2 = 5720 = 11 * 512 + 88, which is left 44 of row 11, since
  // the offset runs past the row end.
  EXPECT_EQ(jam().Headers[1].Offset, 5720);  // left 44 in row 11
  // Only the edited node's text changes: Top still reads 10 while the drawn frame moves to (44,
  // 11).
  EXPECT_EQ(tree().text(2 + 6 + 1), "Left: 300");
  EXPECT_EQ(tree().text(2 + 6 + 2), "Top: 10");
  EXPECT_EQ(viewPixel(44, 11), kSelectedFrame);
}

TEST_F(EditingTest, AnOffsetOutsideTheCanvasCannotBeEditedFromTheTree) {
  TFQuarvel2& w = open(kFive);
  // Set directly, outside any command.
  jam().Headers[1].Offset = -2;
  selectNode(2 + 6 + 1);
  host.messages.clear();
  // Failures that escape a handler reach the default error handler, as the menu's do.
  runGuarded([&] { w.JAMTreeNTDblClick(); });
  EXPECT_TRUE(host.inputs.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Error: The texture's offset -2 gives no position on the canvas that can be edited.");
  // The refusal comes before any prompt, so the offset and the modified mark stay as they were.
  EXPECT_EQ(jam().Headers[1].Offset, -2);
  EXPECT_FALSE(doc().Modified());
}

TEST_F(EditingTest, FlagsNodeEditsDirectlyOrOpensTheDialog) {
  TFQuarvel2& w = open(kFive);
  // 2 + 6 + 5 = 13 is texture 1's Flags node.
  const int flagsNode = 2 + 6 + 5;
  selectNode(flagsNode);
  // With DirectlyEditJAMFlags off, the Flags node opens the properties dialog, which answerDialog
  // then cancels.
  state.DirectlyEditJAMFlags = false;
  answerDialog();
  w.JAMTreeNTDblClick();
  EXPECT_EQ(host.dialogs, std::vector<QString>{"FTextureProperties"});
  EXPECT_TRUE(host.inputs.empty());

  state.DirectlyEditJAMFlags = true;
  // The flags are not drawn: the picture is not redrawn, so a mark put there stays.
  window->JAMImage32->bitmap().setPixel(200, 60, 0xFF123456);
  // 65535 sets all 16 flag bits.
  host.inputAnswers = {"65535"};
  w.JAMTreeNTDblClick();
  ASSERT_EQ(host.inputs.size(), 1u);
  EXPECT_EQ(host.inputs[0].caption, "Flags");
  EXPECT_EQ(jam().Headers[1].Flags, 0xFFFF);
  EXPECT_EQ(tree().text(flagsNode), "Flags: 65535");
  EXPECT_EQ(viewPixel(200, 60), 0xFF123456u);
  EXPECT_TRUE(doc().Modified());

  // The root and the count node do nothing.
  for (int node : {0, 1}) {
    selectNode(node);
    w.JAMTreeNTDblClick();
  }
  // Neither the root nor the count node prompted, so the input count is still 1.
  EXPECT_EQ(host.inputs.size(), 1u);
}

// ---- Undo and redo ------------------------------------------------------------------------------

TEST_F(EditingTest, EveryChangeUndoesAndRedoesByteForByte) {
  struct Case {
    QString step;  // the step's name in the Undo caption
    std::function<void()> change;
  };
  // Each tree edit turns direct flag editing on first, so the Flags node prompts instead of
  // opening the dialog.
  auto treeEdit = [this](int node, QString answer) {
    return [this, node, answer] {
      state.DirectlyEditJAMFlags = true;
      selectNode(node);
      host.inputAnswers = {answer};
      window->JAMTreeNTDblClick();
    };
  };
  const int t3 = 2 + 6 * 3;  // texture 3 of the example: 128 x 32 at (128, 32)
  const Case cases[] = {
      {"Add texture", [this] {
         answerDialogWithOk([](TFTextureProperties& d) { d.ETextureID->setText("9"); });
         window->Addtexture1Click();
       }},
      {"Delete texture", [this] {
         selectNode(2 + 6 * 1);
         host.messageAnswers = {MB::Yes};
         window->Deletetexture1Click();
       }},
      {"Texture properties", [this] {
         selectNode(2 + 6 * 4);
         answerDialogWithOk([](TFTextureProperties& d) {
           d.ELeft->setText("40");
           d.flagBox(0x8000)->setChecked(true);
         });
         window->Textureproperties1Click();
       }},
      {"Change Canvas Height", [this] {
         host.inputAnswers = {"40"};
         window->ChangeCanvasHeight1Click();
       }},
      {"Change Canvas Height", [this] {
         host.inputAnswers = {"300"};
         window->ChangeCanvasHeight1Click();
       }},
      {"Edit Texture ID", treeEdit(t3, "42")},
      {"Edit Left", treeEdit(t3 + 1, "300")},
      {"Edit Top", treeEdit(t3 + 2, "3")},
      {"Edit Width", treeEdit(t3 + 3, "1")},
      {"Edit Height", treeEdit(t3 + 4, "0")},
      {"Edit Flags", treeEdit(t3 + 5, "65535")},
      {"Fix black transparency", [this] { window->Fixblacktransparency1Click(window.get()); }},
  };
  // Each case reopens the example, so it starts with an empty history and an unmodified document.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step.toStdString());
    TFQuarvel2& w = open(samples::makeExample);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_EQ(w.Undo1->text(), "Undo");
    const Bytes before = bytes();
    const QString treeBefore = tree().text(tree().nodeCount() - 1);
    c.change();
    // The redraw after an undo must come from the undo, not from what the change left.
    window->JAMImage32->bitmap().fill(0);
    const Bytes after = bytes();
    // A change that altered no byte would make the undo checks prove nothing, so the case stops
    // here.
    ASSERT_NE(after, before);
    EXPECT_TRUE(doc().Modified());
    EXPECT_EQ(w.Undo1->text(), "Undo " + c.step);
    // A new step leaves nothing to redo.
    EXPECT_FALSE(w.Redo1->isEnabled());

    w.Undo1->trigger();
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(doc().Modified());
    EXPECT_EQ(w.windowTitle(), "Quarvel2000 - [ sheet.jam ]");
    // The bitmap was filled with 0, so an opaque pixel here shows that the undo redrew the view.
    EXPECT_EQ(qAlpha(viewPixel(1, 1)), 255);
    EXPECT_EQ(w.Redo1->text(), "Redo " + c.step);
    EXPECT_FALSE(w.Undo1->isEnabled());
    // Tree and picture show the document as it is again.
    EXPECT_EQ(tree().text(tree().nodeCount() - 1), treeBefore);
    // Node t3 + 1 shows texture 3's Left as loaded, 128, once the change is undone.
    EXPECT_EQ(tree().text(t3 + 1), "Left: 128");
    expectTreeShowsTheDocument();
    EXPECT_EQ(window->JAMImage32->bitmap().height(), jam().CanvasHeight);

    w.Redo1->trigger();
    EXPECT_EQ(bytes(), after);
    EXPECT_TRUE(doc().Modified());
    expectTreeShowsTheDocument();
    // After each redo, Delete included, the selection names a texture that exists.
    EXPECT_GE(doc().SelectedTexture(), 0);
    EXPECT_LT(doc().SelectedTexture(), jam().TextureCount);

    // A second round trip, over the step's stored data as the first round left it.
    w.Undo1->trigger();
    EXPECT_EQ(bytes(), before);
    w.Redo1->trigger();
    EXPECT_EQ(bytes(), after);
  }
}

TEST_F(EditingTest, ShortcutsOfUndoAndRedo) {
  TFQuarvel2& w = open(kFive);
  EXPECT_EQ(w.Undo1->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
  EXPECT_EQ(w.Redo1->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));
  // At the top of the Edit menu.
  QMenu* edit = w.findChild<QMenu*>("Edit1");
  ASSERT_NE(edit, nullptr);
  ASSERT_GE(edit->actions().size(), 3);
  EXPECT_EQ(edit->actions()[0], w.Undo1);
  EXPECT_EQ(edit->actions()[1], w.Redo1);
  EXPECT_TRUE(edit->actions()[2]->isSeparator());
}

TEST_F(EditingTest, TheModifiedMarkFollowsTheHistory) {
  TFQuarvel2& w = open(kFive);
  auto setHeight = [&](const char* value) {
    host.inputAnswers = {QString::fromLatin1(value)};
    w.ChangeCanvasHeight1Click();
  };
  // History now holds 64 to 32, then 32 to 16.
  setHeight("32");
  setHeight("16");
  EXPECT_TRUE(doc().Modified());
  w.Undo1->trigger();
  EXPECT_TRUE(doc().Modified());  // one step away from the loaded state is still a change
  w.Undo1->trigger();
  EXPECT_FALSE(doc().Modified());
  w.Redo1->trigger();
  EXPECT_TRUE(doc().Modified());

  // A save makes the present state the clean one, without forgetting the steps.
  state.AlwaysFixBlackTransparency = false;
  const QString copy = dir.filePath("copy.jam");
  // The path the save's file prompt is answered with.
  host.fileAnswers.push_back(copy);
  ASSERT_TRUE(w.Save1Click());
  EXPECT_FALSE(doc().Modified());
  EXPECT_TRUE(w.Undo1->isEnabled());
  w.Undo1->trigger();
  EXPECT_TRUE(doc().Modified());
  EXPECT_EQ(jam().CanvasHeight, 64);
  w.Redo1->trigger();
  EXPECT_FALSE(doc().Modified());
  EXPECT_EQ(jam().CanvasHeight, 32);

  // A new step after an undo drops the redo, and the saved state is then out of reach.
  w.Undo1->trigger();
  setHeight("8");
  EXPECT_FALSE(w.Redo1->isEnabled());
  w.Undo1->trigger();
  EXPECT_TRUE(doc().Modified());

  // Opening a document starts a new history.
  w.OpenDocument(copy);
  EXPECT_FALSE(w.Undo1->isEnabled());
  EXPECT_FALSE(w.Redo1->isEnabled());
  EXPECT_FALSE(doc().Modified());
}

TEST_F(EditingTest, TheBlackFixOfSaveAsIsAStepToo) {
  TFQuarvel2& w = open(samples::makeExample);
  const Bytes loaded = bytes();
  // With this on, the save records the black fix as a step and writes the fixed state, so the
  // document is clean afterwards.
  state.AlwaysFixBlackTransparency = true;
  host.fileAnswers.push_back(dir.filePath("fixed.jam"));
  ASSERT_TRUE(w.Save1Click());
  EXPECT_FALSE(doc().Modified());
  EXPECT_EQ(w.Undo1->text(), "Undo Fix black transparency");
  w.Undo1->trigger();
  // Undoing the fix returns the loaded bytes, which now differ from what was saved.
  EXPECT_EQ(bytes(), loaded);
  EXPECT_TRUE(doc().Modified());
}

TEST_F(EditingTest, AfterAnUndoTheSelectionNamesAnExistingTexture) {
  TFQuarvel2& w = open(kFive);
  answerDialogWithOk();
  w.Addtexture1Click();
  selectNode(2 + 6 * 5);
  ASSERT_EQ(doc().SelectedTexture(), 5);
  // Undoing the add removes index 5; the selection falls back to 4, and texture 4 at (96, 0) is
  // drawn selected.
  w.Undo1->trigger();
  EXPECT_EQ(jam().TextureCount, 5);
  EXPECT_EQ(doc().SelectedTexture(), 4);
  EXPECT_EQ(viewPixel(96, 0), kSelectedFrame);
}

TEST_F(EditingTest, StepsForImportedPixelsAndCanvasesUndo) {
  // The bitmap imports record these: a rectangle of pixels, and a whole canvas of another format.
  TFQuarvel2& w = open(kFive);
  const Bytes loaded = bytes();
  Bitmap redPixels(6, 4, PixelFormat::Rgb24);
  // 0x0000FF shows in the view as ARGB 0xFFFF0000 after the canvas step is undone, so red sits in
  // the low byte of this colour.
  redPixels.fill(0x0000FF);
  // The 6 x 4 patch at (250, 60) reaches (255, 63), the bottom right pixel of the 64-row canvas.
  const CanvasPatch red{250, 60, redPixels};
  doc().push(std::make_unique<PixelsCommand>("Import texture", red));
  const Bytes texture = bytes();
  // A whole canvas of the same size in 5-6-5 format; its step swaps the canvas, format included.
  Bitmap picture(kCanvasWidth, 64, PixelFormat::Rgb565);
  picture.fill(0x00FF00);
  doc().push(std::make_unique<CanvasCommand>("Import Canvas", std::move(picture)));
  const Bytes canvas = bytes();
  EXPECT_EQ(w.Undo1->text(), "Undo Import Canvas");

  w.Undo1->trigger();
  EXPECT_EQ(bytes(), texture);
  EXPECT_EQ(jam().Canvas->pixelFormat(), PixelFormat::Rgb24);
  EXPECT_EQ(viewPixel(255, 63), 0xFFFF0000u);
  w.Undo1->trigger();
  EXPECT_EQ(bytes(), loaded);
  // Two undos reach the loaded state, so the mark clears.
  EXPECT_FALSE(doc().Modified());
  w.Redo1->trigger();
  w.Redo1->trigger();
  EXPECT_EQ(bytes(), canvas);
  EXPECT_EQ(jam().Canvas->pixelFormat(), PixelFormat::Rgb565);
  EXPECT_EQ(viewPixel(0, 30), 0xFF00FC00u);  // green 252 in 5-6-5
}

TEST_F(EditingTest, StepsHoldOnlyWhatChanged) {
  TFQuarvel2& w = open(samples::makeExample);
  auto held = [&] { return doc().storedBytes(); };
  state.DirectlyEditJAMFlags = true;
  // Node 2 + 5 = 7 is texture 0's Flags node.
  selectNode(2 + 5);
  host.inputAnswers = {"1"};
  w.JAMTreeNTDblClick();
  EXPECT_EQ(held(), 0u);  // a header step keeps two headers in the step itself
  // Delete texture 4 (32 x 16): its pixels, as the file's words at most (2 bytes each; the
  // colours of an opened file are all 5-6-5 colours).
  selectNode(2 + 6 * 4);
  host.messageAnswers = {MB::Yes};
  w.Deletetexture1Click();
  const std::size_t deleted = held();
  EXPECT_GT(deleted, 0u);
  // At most 32 * 16 * 2 = 1024 bytes for the deleted texture's pixels.
  EXPECT_LE(deleted, 32u * 16 * 2);
  // Shrinking to 100 rows keeps the 28 rows dropped.
  host.inputAnswers = {"100"};
  w.ChangeCanvasHeight1Click();
  EXPECT_GT(held(), deleted);
  // At most 28 * 256 * 2 = 14336 bytes more for the dropped rows.
  EXPECT_LE(held(), deleted + 28u * 256 * 2);
}

}  // namespace
}  // namespace quarvel::testing
