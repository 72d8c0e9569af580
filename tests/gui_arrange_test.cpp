// Arranging textures in the main window through real mouse and key events: drags of every kind
// checked against the saved bytes and undone back to the original bytes, nudges merging into one
// step, the overlap marks and their count, placing a texture in free space, the find bar and its
// filter, and the keys of the commands.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

#include "dialogs/Quarvel2TextureProperties.h"
#include "editor/canvas_view.h"
#include "editor/find_bar.h"
#include "editor/status_panels.h"
#include "editor/texture_tree.h"
#include "jam/document_edits.h"
#include "jam/texture_geometry.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using MB = MessageButton;

// Three textures on a 64-row canvas whose every pixel differs from its neighbours, so moved
// pixels show in the bytes: 0 at (40, 10) 32 x 16, 1 at (100, 10) 20 x 20, 2 at (0, 40) 16 x 16.
void threeTextures(THWJAM& jam) {
  withTextures(64, {{40, 10, 32, 16, 1}, {100, 10, 20, 20, 2}, {0, 40, 16, 16, 3}})(jam);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < kCanvasWidth; ++x)
      jam.Canvas->setPixel(x, y, Word565ToColor(static_cast<std::uint16_t>(x * 8 + y * 2048 + 1)));
}

class ArrangeTest : public MainWindowTest {
 protected:
  TFQuarvel2& open(const std::function<void(THWJAM&)>& fill = threeTextures) {
    const QString path = save("sheet.jam", fill);
    make();
    window->resize(900, 600);
    window->show();
    // Shortcuts go to the active window.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->OpenDocument(path);
    original = bytes();
    return *window;
  }
  THWJAM& jam() { return *doc().jam(); }
  Bytes bytes() { return jam().encodeFile(); }
  QWidget* picture() { return window->JAMImage32->viewport(); }
  void zoom(int factor) {
    window->ZoomReset1->trigger();
    for (int i = 1; i < factor; ++i) window->ZoomIn1->trigger();
    // Zooming keeps the middle in place; the cases count from the picture's top left.
    window->JAMImage32->scrollBy(-100000, -100000);
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(picture(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(picture(), (from + to) / 2);
    QTest::mouseMove(picture(), to);
    QTest::mouseRelease(picture(), Qt::LeftButton, modifiers, to);
  }
  // The document's bytes with texture index at rect, and its pixels carried there if asked.
  Bytes expectedBytes(int index, const TextureRect& rect, bool carry) {
    samples::CollectingReporter reporter;
    THWJAM expected(reporter);
    EXPECT_TRUE(expected.LoadFromBytes(original));
    const TextureRect from = textureRect(expected.Headers[index]);
    expected.Headers[index] = withRect(expected.Headers[index], rect);
    if (carry) {
      const Bitmap before = *expected.Canvas;
      for (int y = from.top; y < from.bottom(); ++y)
        for (int x = from.left; x < from.right(); ++x) expected.Canvas->setPixel(x, y, kFreeAreaColor);
      for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
          if (from.left + x < kCanvasWidth && from.top + y < 64 && rect.left + x < kCanvasWidth && rect.top + y < 64)
            expected.Canvas->setPixel(rect.left + x, rect.top + y, before.pixel(from.left + x, from.top + y));
    }
    return expected.encodeFile();
  }

  Bytes original;
  std::unique_ptr<TFTextureProperties> dialog;
};

TEST_F(ArrangeTest, DragsChangeTheBytesAsOneStepAndUndoToTheOriginal) {
  struct Case {
    const char* name;
    int zoom;
    QPoint from, to;  // screen pixels in the picture
    Qt::KeyboardModifiers modifiers;
    int index;
    TextureRect expected;
    bool carry;
    const char* step;
  };
  const std::vector<Case> cases = {
      {"move", 1, {50, 15}, {55, 15}, {}, 0, {45, 10, 32, 16}, false, "Move texture"},
      {"move at zoom 5", 5, {250, 75}, {275, 75}, {}, 0, {45, 10, 32, 16}, false, "Move texture"},
      {"left edge", 1, {40, 15}, {30, 15}, {}, 0, {30, 10, 42, 16}, false, "Resize texture"},
      {"right edge", 2, {143, 30}, {159, 30}, {}, 0, {40, 10, 40, 16}, false, "Resize texture"},
      {"top edge", 1, {50, 10}, {50, 18}, {}, 0, {40, 18, 32, 8}, false, "Resize texture"},
      {"bottom edge to the canvas border", 1, {50, 25}, {50, 300}, {}, 0, {40, 10, 32, 54}, false, "Resize texture"},
      {"top left corner", 4, {161, 41}, {145, 33}, {}, 0, {36, 8, 36, 18}, false, "Resize texture"},
      {"top right corner", 1, {71, 10}, {75, 18}, {}, 0, {40, 18, 36, 8}, false, "Resize texture"},
      {"bottom left corner", 1, {40, 25}, {44, 19}, {}, 0, {44, 10, 28, 10}, false, "Resize texture"},
      {"bottom right corner", 1, {71, 25}, {79, 29}, {}, 0, {40, 10, 40, 20}, false, "Resize texture"},
      {"clamped at the right border", 1, {50, 15}, {600, 15}, {}, 0, {224, 10, 32, 16}, false, "Move texture"},
      {"clamped at the top left", 3, {150, 45}, {3, 3}, {}, 0, {0, 0, 32, 16}, false, "Move texture"},
      {"snapped to the next texture", 1, {50, 15}, {72, 15}, {}, 0, {68, 10, 32, 16}, false, "Move texture"},
      {"Alt: not snapped", 1, {50, 15}, {72, 15}, Qt::AltModifier, 0, {62, 10, 32, 16}, false, "Move texture"},
      {"the width stops at one pixel", 1, {71, 15}, {2, 15}, {}, 0, {40, 10, 1, 16}, false, "Resize texture"},
      {"Ctrl carries the pixels", 1, {50, 15}, {50, 45}, Qt::ControlModifier, 0, {40, 40, 32, 16}, true, "Move texture"},
      {"Ctrl carries them past the border", 1, {110, 20}, {400, 55}, Qt::ControlModifier | Qt::AltModifier, 1,
       {236, 44, 20, 20}, true, "Move texture"},
      {"another texture selected and moved", 1, {110, 20}, {115, 20}, {}, 1, {105, 10, 20, 20}, false, "Move texture"},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc().select(0);
    zoom(c.zoom);
    const int steps = doc().stack().index();
    drag(c.from, c.to, c.modifiers);
    EXPECT_EQ(doc().SelectedTexture(), c.index);
    EXPECT_EQ(textureRect(jam().Headers[c.index]), c.expected);
    EXPECT_EQ(bytes(), expectedBytes(c.index, c.expected, c.carry));
    ASSERT_EQ(doc().stack().index(), steps + 1) << "one step";
    EXPECT_EQ(doc().stack().undoText(), QString::fromLatin1(c.step));
    window->Undo1->trigger();
    EXPECT_EQ(bytes(), original);
  }
}

TEST_F(ArrangeTest, EscapeAndClicksRecordNothing) {
  open();
  const int steps = doc().stack().index();
  QTest::mousePress(picture(), Qt::LeftButton, {}, {50, 15});
  QTest::mouseMove(picture(), {60, 15});
  EXPECT_EQ(window->statusText(2), QStringLiteral("Left 50, top 10, width 32, height 16"));
  // The picture shows the frame at its new place: its top row is drawn in the selection colour.
  EXPECT_EQ(window->JAMImage32->bitmap().pixel(60, 10), 0xFFFF0000u);
  EXPECT_EQ(jam().Headers[0].left(), 40) << "the document waits for the release";
  QTest::keyClick(window->JAMImage32, Qt::Key_Escape);
  EXPECT_EQ(window->statusText(2), QString());
  QTest::mouseMove(picture(), {90, 30});
  QTest::mouseRelease(picture(), Qt::LeftButton, {}, {90, 30});
  EXPECT_EQ(bytes(), original);
  EXPECT_EQ(doc().stack().index(), steps);
  EXPECT_FALSE(doc().Modified());

  // A click selects and records nothing; so does a drag that comes back where it began.
  QTest::mouseClick(picture(), Qt::LeftButton, {}, {110, 20});
  EXPECT_EQ(doc().SelectedTexture(), 1);
  QTest::mousePress(picture(), Qt::LeftButton, {}, {110, 20});
  QTest::mouseMove(picture(), {130, 20});
  QTest::mouseMove(picture(), {110, 20});
  QTest::mouseRelease(picture(), Qt::LeftButton, {}, {110, 20});
  EXPECT_EQ(bytes(), original);
  EXPECT_EQ(doc().stack().index(), steps);
}

TEST_F(ArrangeTest, ArrowKeysOnTheSameTextureMergeIntoOneStep) {
  open();
  window->JAMImage32->setFocus();
  doc().select(0);
  const int steps = doc().stack().index();
  for (int i = 0; i < 3; ++i) QTest::keyClick(window->JAMImage32, Qt::Key_Right);
  QTest::keyClick(window->JAMImage32, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(textureRect(jam().Headers[0]), (TextureRect{43, 18, 32, 16}));
  EXPECT_EQ(doc().stack().index(), steps + 1);
  EXPECT_EQ(doc().stack().undoText(), QStringLiteral("Move texture"));
  // Another texture begins another step; a drag is a step of its own, and so are the presses after it.
  doc().select(2);
  QTest::keyClick(window->JAMImage32, Qt::Key_Up);
  EXPECT_EQ(doc().stack().index(), steps + 2);
  drag({5, 45}, {5, 52}, Qt::AltModifier);
  EXPECT_EQ(doc().stack().index(), steps + 3);
  QTest::keyClick(window->JAMImage32, Qt::Key_Left);
  QTest::keyClick(window->JAMImage32, Qt::Key_Right);
  EXPECT_EQ(doc().stack().index(), steps + 4);
  for (int i = 0; i < 4; ++i) window->Undo1->trigger();
  EXPECT_EQ(bytes(), original);
}

// Overlaps: 0 and 1 share pixels, 2 touches 1 along an edge only, 3 lies inside 4.
void overlapping(THWJAM& jam) {
  withTextures(64, {{0, 0, 10, 10, 1}, {5, 5, 10, 10, 2}, {15, 5, 10, 10, 3}, {100, 0, 40, 40, 4}, {110, 10, 5, 5, 5}})(
      jam);
}

TEST_F(ArrangeTest, OverlappingTexturesAreMarkedAndCountedUntilSwitchedOff) {
  state.ShowOverlaps = true;
  open(overlapping);
  doc().select(2);
  const QRgb orange = OverlayRenderer::overlapColor({});
  EXPECT_EQ(window->JAMImage32->bitmap().pixel(0, 0), orange);
  EXPECT_EQ(window->JAMImage32->bitmap().pixel(100, 0), orange);
  EXPECT_EQ(window->statusText(3), QStringLiteral("4 overlapping textures"));
  // Moving texture 2 over texture 1 makes it overlap too.
  window->JAMImage32->setFocus();
  QTest::keyClick(window->JAMImage32, Qt::Key_Left);
  EXPECT_EQ(window->statusText(3), QStringLiteral("5 overlapping textures"));
  window->Undo1->trigger();
  EXPECT_EQ(window->statusText(3), QStringLiteral("4 overlapping textures"));

  window->TBOverlaps->click();
  EXPECT_FALSE(state.ShowOverlaps);
  EXPECT_EQ(window->statusText(3), QString());
  EXPECT_EQ(window->JAMImage32->bitmap().pixel(0, 0), 0xFF00FF00u) << "the normal frame colour";
  window->TBOverlaps->click();
  EXPECT_TRUE(state.ShowOverlaps);
  EXPECT_EQ(window->JAMImage32->bitmap().pixel(0, 0), orange);
}

TEST_F(ArrangeTest, PlaceInFreeSpaceMovesFrameAndPixelsOrSaysThereIsNone) {
  open();
  doc().select(2);  // 16 x 16 at (0, 40): the first free place is the top left corner
  window->PlaceInFreeSpace1->trigger();
  EXPECT_EQ(bytes(), expectedBytes(2, {0, 0, 16, 16}, true));
  EXPECT_EQ(doc().stack().undoText(), QStringLiteral("Place in free space"));
  window->Undo1->trigger();
  EXPECT_EQ(bytes(), original);

  // Texture 0 stretched over the whole canvas: texture 1 finds no place.
  doc().select(0);
  drag({50, 25}, {50, 300});
  drag({71, 15}, {600, 15});
  drag({40, 15}, {-100, 15});
  drag({50, 10}, {50, -100});
  ASSERT_EQ(textureRect(jam().Headers[0]), (TextureRect{0, 0, 256, 64}));
  const Bytes stretched = bytes();
  const int steps = doc().stack().index();
  doc().select(1);
  window->PlaceInFreeSpace1->trigger();
  EXPECT_EQ(window->statusText(2), QStringLiteral("No free space fits texture 2 (20 x 20)."));
  EXPECT_EQ(bytes(), stretched);
  EXPECT_EQ(doc().stack().index(), steps);
}

TEST_F(ArrangeTest, FindBarSelectsScrollsAndFiltersWithoutChangingTheDocument) {
  // Forty textures down a tall canvas, IDs 100, 101, ...; the picture at zoom 5 shows only the top.
  open([](THWJAM& jam) {
    std::vector<TextureSpec> textures;
    for (int i = 0; i < 40; ++i) textures.push_back({(i % 4) * 64, (i / 4) * 64, 64, 64, 100 + i});
    withTextures(640, textures)(jam);
  });
  zoom(5);
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  FindBar& bar = *window->findChild<FindBar*>();
  ASSERT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.EFind->hasFocus());
  QTest::keyClicks(bar.EFind, "$8B");  // 139, the last texture
  EXPECT_EQ(doc().SelectedTexture(), 39);
  EXPECT_EQ(window->JAMTreeNT->selectedNode(), window->JAMTreeNT->nodeAt(2 + 6 * 39));
  const QRect shown(-static_cast<int>(window->JAMImage32->offsetHorz()), -static_cast<int>(window->JAMImage32->offsetVert()),
                    window->JAMImage32->viewport()->width(), window->JAMImage32->viewport()->height());
  EXPECT_TRUE(shown.contains(QRect(192 * 5, 576 * 5, 64 * 5, 64 * 5))) << "scrolled to the texture";
  EXPECT_EQ(window->JAMImage32->flashRect(), QRect(192, 576, 64, 64));

  bar.EFind->selectAll();
  QTest::keyClicks(bar.EFind, "110-112");
  EXPECT_EQ(doc().SelectedTexture(), 10);
  QTest::keyClick(window.get(), Qt::Key_F3);
  EXPECT_EQ(doc().SelectedTexture(), 11);
  QTest::keyClick(bar.EFind, Qt::Key_Return);
  EXPECT_EQ(doc().SelectedTexture(), 12);
  QTest::keyClick(window.get(), Qt::Key_F3);
  EXPECT_EQ(doc().SelectedTexture(), 10);
  QTest::keyClick(window.get(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(doc().SelectedTexture(), 12);

  bar.TBFilter->click();
  TextureTreeView& tree = *window->JAMTreeNT;
  const QModelIndex count = tree.nodeAt(1);
  const auto hidden = [&](int texture) { return tree.isRowHidden(texture, count); };
  int shownNodes = 0;
  for (int i = 0; i < 40; ++i) shownNodes += hidden(i) ? 0 : 1;
  EXPECT_EQ(shownNodes, 3);
  EXPECT_FALSE(hidden(11));
  EXPECT_TRUE(hidden(13));
  QTest::keyClick(bar.EFind, Qt::Key_Escape);
  EXPECT_FALSE(bar.isVisible());
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(hidden(i)) << i;
  EXPECT_FALSE(doc().Modified());
  EXPECT_EQ(doc().stack().index(), 0);
}

TEST_F(ArrangeTest, KeysOfTheCommandsAndTheirMenuItems) {
  open();
  dialog = std::make_unique<TFTextureProperties>(host);
  window->FTextureProperties = dialog.get();
  // Shown beside the menu items; no accelerator letters in the captions.
  const std::vector<std::pair<QAction*, QString>> shortcuts = {
      {window->Deletetexture1, "Del"},      {window->Textureproperties1, "F2"}, {window->ZoomIn1, "Ctrl++"},
      {window->ZoomOut1, "Ctrl+-"},         {window->ZoomReset1, "Ctrl+0"},     {window->Exit1, "Ctrl+Q"},
      {window->Find1, "Ctrl+F"},            {window->FindNext1, "F3"},          {window->FindPrevious1, "Shift+F3"},
  };
  for (const auto& [action, keys] : shortcuts) {
    EXPECT_EQ(action->shortcut().toString(), keys) << action->objectName().toStdString();
    EXPECT_FALSE(action->text().contains('&')) << action->objectName().toStdString();
  }
  EXPECT_TRUE(window->ZoomIn1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Equal)));
  for (QAction* menu : window->menuBar()->actions()) EXPECT_FALSE(menu->text().contains('&'));

  // Zoom keys.
  const std::vector<std::pair<QKeyCombination, int>> zooms = {
      {Qt::CTRL | Qt::Key_Plus, 2}, {Qt::CTRL | Qt::Key_Equal, 3}, {Qt::CTRL | Qt::Key_Minus, 2},
      {Qt::CTRL | Qt::Key_0, 1}};
  for (const auto& [key, expected] : zooms) {
    QTest::keyClick(window.get(), key.key(), key.keyboardModifiers());
    EXPECT_EQ(state.ZoomFactor, expected);
  }

  // F2 and Enter open the properties, on the picture and in the tree.
  int opened = 0;
  for (int i = 0; i < 3; ++i)
    host.dialogAnswers.push_back([&opened](QDialog&) {
      ++opened;
      return int(QDialog::Rejected);
    });
  window->JAMImage32->setFocus();
  QTest::keyClick(window->JAMImage32, Qt::Key_F2);
  QTest::keyClick(window->JAMImage32, Qt::Key_Return);
  window->JAMTreeNT->setFocus();
  QTest::keyClick(window->JAMTreeNT, Qt::Key_Enter);
  EXPECT_EQ(opened, 3);

  // Delete asks, in the tree and on the picture.
  host.messageAnswers = {MB::No, MB::Yes};
  QTest::keyClick(window->JAMTreeNT, Qt::Key_Delete);
  EXPECT_EQ(jam().TextureCount, 3);
  window->JAMImage32->setFocus();
  QTest::keyClick(window->JAMImage32, Qt::Key_Delete);
  EXPECT_EQ(jam().TextureCount, 2);

  // Ctrl+Q asks about the unsaved change; Cancel keeps the editor open.
  host.messageAnswers = {MB::Cancel};
  const std::size_t shown = host.messages.size();
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(host.messages.size(), shown + 1);
  EXPECT_FALSE(window->terminated());
}

}  // namespace
}  // namespace quarvel::testing
