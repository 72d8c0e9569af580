// The pointer and the arrow keys on the picture, through real mouse and key events on a canvas
// view: which press starts which drag, where it ends at each zoom (whole canvas pixels, the
// border, the limits, snapping and Alt), Ctrl carrying the pixels, Escape, clicks that only
// select, the pointer's shapes and the nudges. The window's side (the document, its steps and
// bytes) is a recording stand-in here.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editor/canvas_view.h"
#include "editor/texture_drag.h"
#include "jam/document_edits.h"
#include "tools/sample_documents.h"

namespace quarvel {

// Lets gtest print a TextureRect as "(left, top, w x h)" in failure messages.
void PrintTo(const TextureRect& r, std::ostream* out) {
  *out << '(' << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ')';
}

namespace {

// One finishDrag call. The defaulted == compares all four fields.
struct Finished {
  int index;
  TextureRect rect;
  bool resized, carry;
  bool operator==(const Finished&) const = default;
};

// The window as the drag sees it, recording what it is told.
class RecordingHost : public TextureDragHost {
 public:
  const THWJAM* dragDocument() const override { return &jam; }
  int dragSelection() const override { return selected; }
  // A null preview clears previewRect but keeps the last previewCanvas copy.
  void showDragPreview(const THWJAM* preview, int index) override {
    previewRect = preview ? std::optional(textureRect(preview->Headers[index])) : std::nullopt;
    if (preview) previewCanvas = *preview->Canvas;
  }
  void showDragState(const QString& text) override { state = text; }
  // Only recorded: the document keeps its headers after a drag, so each case starts from the same
  // rectangles.
  void finishDrag(int index, const THWJAM_HEADER& after, bool resized, bool carry) override {
    finished.push_back({index, textureRect(after), resized, carry});
  }
  // Unlike a drag, a nudge is applied to the document, so each arrow step starts where the one
  // before ended.
  void nudgeTexture(int index, const THWJAM_HEADER& after) override {
    nudges.push_back(textureRect(after));
    jam.Headers[index] = after;
  }

  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
  int selected = 0;
  std::optional<TextureRect> previewRect;
  Bitmap previewCanvas;
  QString state;
  std::vector<Finished> finished;
  std::vector<TextureRect> nudges;
};

class TextureDragTest : public ::testing::Test {
 protected:
  // Three textures on a canvas 64 pixels tall: 0 at (40, 10) 32 x 16, 1 at (100, 10) 20 x 20, 2 at
  // (0, 40) 16 x 16. Each pixel holds x | (y << 8), so a copied pixel shows where it came from.
  TextureDragTest() {
    samples::makeEmpty(host.jam, 3, 64);
    host.jam.Headers = {samples::header(40, 10, 32, 16, 1, 0), samples::header(100, 10, 20, 20, 2, 0),
                        samples::header(0, 40, 16, 16, 3, 0)};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) host.jam.Canvas->setPixel(x, y, static_cast<Color>(x | (y << 8)));
    view.resize(1400, 400);
    // The view's picture is 256 x 64, matching the canvas width implied by the "move past the
    // border" limit of 224 = 256 - 32.
    view.bitmap() = QImage(256, 64, QImage::Format_ARGB32);
    view.bitmapChanged();
    // A press selects the first texture under it, as the window does.
    QObject::connect(&view, &CanvasView::mousePressed, [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
      // View pixels are divided by the zoom to find the canvas pixel: at zoom 3, (151, 46) is
      // canvas (50, 15), inside texture 0.
      const int hit = textureAt(host.jam, static_cast<int>(x / view.scale()), static_cast<int>(y / view.scale()));
      if (hit >= 0) host.selected = hit;
    });
    view.show();
  }

  void setZoom(int zoom) { view.setScale(zoom); }
  QWidget* viewport() { return view.viewport(); }

  // A drag from one point of the view to another, with a move on the way.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    // The move halfway lets the drag start before the pointer reaches its target; the release
    // carries the same modifiers as the press.
    QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
  }

  RecordingHost host;
  CanvasView view;
  // Declared after host and view, so both exist before the controller is built with them.
  TextureDrag controller{view, host};
};

TEST_F(TextureDragTest, DragsEndWhereThePointerTakesTheGrabbedPart) {
  struct Case {
    const char* name;
    int zoom;
    QPoint from, to;  // screen pixels in the view
    Qt::KeyboardModifiers modifiers;
    std::optional<Finished> expected;
  };
  // Whole canvas pixels: at zoom 3, 16 screen pixels is 5.33, so left becomes 45. At zoom 5, 5
  // pixels is 1. At zoom 3, 2 pixels is too little to start a drag. At zoom 2, x 143 is canvas 71,
  // the last column of texture 0. x 37 is outside the texture, yet it still takes the left edge.
  const std::vector<Case> cases = {
      {"move", 1, {50, 15}, {55, 15}, {}, Finished{0, {45, 10, 32, 16}, false, false}},
      {"move at zoom 3 in whole pixels", 3, {151, 46}, {167, 46}, {}, Finished{0, {45, 10, 32, 16}, false, false}},
      {"one canvas pixel at zoom 5", 5, {250, 75}, {255, 75}, {}, Finished{0, {41, 10, 32, 16}, false, false}},
      {"too short to start", 3, {150, 45}, {152, 45}, {}, std::nullopt},
      {"right edge from inside", 2, {143, 30}, {159, 30}, {}, Finished{0, {40, 10, 40, 16}, true, false}},
      {"left edge from outside", 1, {37, 15}, {27, 15}, {}, Finished{0, {30, 10, 42, 16}, true, false}},
      {"bottom right corner", 1, {71, 25}, {79, 29}, {}, Finished{0, {40, 10, 40, 20}, true, false}},
      {"top left corner at zoom 4", 4, {161, 41}, {145, 33}, {}, Finished{0, {36, 8, 36, 18}, true, false}},
      {"bottom edge past the canvas", 1, {50, 25}, {50, 200}, {}, Finished{0, {40, 10, 32, 54}, true, false}},
      {"right edge past the left one", 1, {71, 15}, {0, 15}, {}, Finished{0, {40, 10, 1, 16}, true, false}},
      {"move past the border", 1, {50, 15}, {900, 15}, {}, Finished{0, {224, 10, 32, 16}, false, false}},
      {"snaps to the next texture", 1, {50, 15}, {72, 15}, {}, Finished{0, {68, 10, 32, 16}, false, false}},
      {"too far to snap", 1, {50, 15}, {71, 15}, {}, Finished{0, {61, 10, 32, 16}, false, false}},
      {"the snap distance is in screen pixels", 3, {150, 45}, {216, 45}, {}, Finished{0, {62, 10, 32, 16}, false, false}},
      {"Alt does not snap", 1, {50, 15}, {75, 15}, Qt::AltModifier, Finished{0, {65, 10, 32, 16}, false, false}},
      {"Ctrl carries the pixels", 1, {50, 15}, {50, 45}, Qt::ControlModifier, Finished{0, {40, 40, 32, 16}, false, true}},
      {"Ctrl on an edge only resizes", 1, {71, 15}, {81, 15}, Qt::ControlModifier, Finished{0, {40, 10, 42, 16}, true, false}},
      {"another texture is selected and moved", 1, {110, 20}, {115, 20}, {}, Finished{1, {105, 10, 20, 20}, false, false}},
      {"nothing to grab", 1, {200, 50}, {210, 55}, {}, std::nullopt},
  };
  // Each case starts with texture 0 selected and nothing recorded, and must end with no drag and
  // an empty status.
  for (const Case& c : cases) {
    host.selected = 0;
    host.finished.clear();
    setZoom(c.zoom);
    drag(c.from, c.to, c.modifiers);
    if (c.expected) {
      ASSERT_EQ(host.finished.size(), 1u) << c.name;
      EXPECT_EQ(host.finished[0], *c.expected) << c.name << ": " << ::testing::PrintToString(host.finished[0].rect);
    } else {
      EXPECT_TRUE(host.finished.empty()) << c.name;
    }
    EXPECT_FALSE(controller.dragging()) << c.name;
    EXPECT_TRUE(host.state.isEmpty()) << c.name;
  }
  setZoom(1);
}

TEST_F(TextureDragTest, ThePictureAndTheStatusFollowTheDragAndEscapeDropsIt) {
  // Moves with Alt held, so nothing snaps.
  const auto move = [this](QPoint to, Qt::KeyboardModifiers modifiers) {
    QMouseEvent e(QEvent::MouseMove, QPointF(to), viewport()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                  modifiers | Qt::AltModifier);
    QApplication::sendEvent(viewport(), &e);
  };
  QTest::mousePress(viewport(), Qt::LeftButton, {}, {50, 15});
  EXPECT_FALSE(host.previewRect) << "a press alone shows nothing new";
  move({60, 20}, {});
  ASSERT_TRUE(controller.dragging());
  // A drag of (10, 5) moves the preview to (50, 15), but the header waits for the release.
  EXPECT_EQ(host.previewRect, (TextureRect{50, 15, 32, 16}));
  EXPECT_EQ(host.state, QStringLiteral("Left 50, top 15, width 32, height 16"));
  EXPECT_EQ(host.jam.Headers[0], samples::header(40, 10, 32, 16, 1, 0)) << "the document waits for the release";

  // With Ctrl the picture shows the pixels at their new place and the free-area colour behind.
  move({60, 21}, Qt::ControlModifier);
  EXPECT_EQ(host.previewRect, (TextureRect{50, 16, 32, 16}));
  // The carried texture's corners, (50, 16) and (81, 31), hold the document's (40, 10) and (71,
  // 25). The area it left shows the free-area colour, and pixels outside it stay as they were.
  EXPECT_EQ(host.previewCanvas.pixel(50, 16), host.jam.Canvas->pixel(40, 10));
  EXPECT_EQ(host.previewCanvas.pixel(81, 31), host.jam.Canvas->pixel(71, 25));
  EXPECT_EQ(host.previewCanvas.pixel(41, 11), kFreeAreaColor);
  EXPECT_EQ(host.previewCanvas.pixel(39, 11), host.jam.Canvas->pixel(39, 11));
  // Without it again, the canvas is the document's.
  move({61, 21}, {});
  EXPECT_EQ(host.previewRect, (TextureRect{51, 16, 32, 16}));
  EXPECT_EQ(host.previewCanvas, *host.jam.Canvas);

  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(controller.dragging());
  EXPECT_FALSE(host.previewRect) << "the picture shows the document again";
  EXPECT_TRUE(host.state.isEmpty());
  // After Escape, the rest of the gesture, including the release, does nothing.
  move({90, 30}, {});
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, {90, 30});
  EXPECT_TRUE(host.finished.empty());
  EXPECT_FALSE(host.previewRect);
}

TEST_F(TextureDragTest, ClicksOnlySelectAndADoubleClickNeverDrags) {
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, {110, 20});
  EXPECT_EQ(host.selected, 1);
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, {50, 15});
  EXPECT_EQ(host.selected, 0);
  // The press of the double click selects texture 0, but the move after it starts no drag.
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, {50, 15});
  QTest::mouseMove(viewport(), {70, 15});
  EXPECT_FALSE(controller.dragging());
  // A right press selects but never drags.
  QTest::mousePress(viewport(), Qt::RightButton, {}, {110, 20});
  QTest::mouseMove(viewport(), {130, 20});
  QTest::mouseRelease(viewport(), Qt::RightButton, {}, {130, 20});
  EXPECT_EQ(host.selected, 1);
  EXPECT_TRUE(host.finished.empty());
  EXPECT_FALSE(host.previewRect);
}

TEST_F(TextureDragTest, ThePointerShowsWhatAPressWouldGrab) {
  struct Case {
    QPoint at;
    std::optional<Qt::CursorShape> shape;  // none: the view's own pointer
  };
  // Edges are taken within a few pixels: x 71 is texture 0's last column, and x 38 is just left of
  // it. Top-left and bottom-right corners give the forward diagonal, top-right the backward one.
  // Away from every texture the view's own pointer is kept, which leaves WA_SetCursor unset.
  const std::vector<Case> cases = {
      {{50, 15}, Qt::SizeAllCursor},   {{71, 15}, Qt::SizeHorCursor},  {{38, 15}, Qt::SizeHorCursor},
      {{50, 10}, Qt::SizeVerCursor},   {{40, 10}, Qt::SizeFDiagCursor}, {{71, 25}, Qt::SizeFDiagCursor},
      {{71, 10}, Qt::SizeBDiagCursor}, {{200, 50}, std::nullopt},        {{110, 20}, Qt::SizeAllCursor},
  };
  for (const Case& c : cases) {
    QTest::mouseMove(viewport(), c.at);
    if (c.shape) {
      EXPECT_TRUE(viewport()->testAttribute(Qt::WA_SetCursor)) << c.at.x() << ", " << c.at.y();
      EXPECT_EQ(viewport()->cursor().shape(), *c.shape) << c.at.x() << ", " << c.at.y();
    } else {
      EXPECT_FALSE(viewport()->testAttribute(Qt::WA_SetCursor)) << c.at.x() << ", " << c.at.y();
    }
  }
}

TEST_F(TextureDragTest, ArrowKeysNudgeTheSelectedTextureWithinTheCanvas) {
  view.setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<TextureRect> expected;  // none: nothing to move
  };
  // Texture 0 is placed 3 pixels from the left edge and 4 from the bottom of the 64-pixel canvas.
  host.jam.Headers[0] = samples::header(3, 50, 32, 10, 1, 0);
  // A plain arrow moves 1 pixel and Shift moves 8, clamped to the canvas: Shift+Left from 4 stops
  // at 0, Left at 0 does nothing, and Shift+Down from 51 stops at 54 (64 - 10). Shift+Up then goes
  // from 54 to 46.
  const std::vector<Step> steps = {
      {Qt::Key_Right, {}, TextureRect{4, 50, 32, 10}},       {Qt::Key_Left, Qt::ShiftModifier, TextureRect{0, 50, 32, 10}},
      {Qt::Key_Left, {}, std::nullopt},                       {Qt::Key_Down, {}, TextureRect{0, 51, 32, 10}},
      {Qt::Key_Down, Qt::ShiftModifier, TextureRect{0, 54, 32, 10}}, {Qt::Key_Up, Qt::ShiftModifier, TextureRect{0, 46, 32, 10}},
      {Qt::Key_Right, Qt::ControlModifier, std::nullopt},     // not a nudge
  };
  for (const Step& s : steps) {
    host.nudges.clear();
    QTest::keyClick(&view, s.key, s.modifiers);
    if (s.expected) {
      ASSERT_EQ(host.nudges.size(), 1u) << s.key;
      EXPECT_EQ(host.nudges[0], *s.expected) << s.key;
    } else {
      EXPECT_TRUE(host.nudges.empty()) << s.key;
    }
  }
}

}  // namespace
}  // namespace quarvel
