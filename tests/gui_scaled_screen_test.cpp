// The main window on a screen scaled by 2: the picture is made in device pixels, shows the canvas
// at its place in the view, and clicks still find the texture under the pointer.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "editor/canvas_view.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

constexpr QRgb kGround = 0xFF404040;  // the test sheets' canvas colour

TEST_F(MainWindowTest, OnAScreenScaledByTwoThePictureIsMadeInDevicePixels) {
  const QString path = save("s.jam", withTextures(128, {{0, 0, 64, 64, 5}, {128, 64, 64, 64, 6}}));
  TFQuarvel2& w = make({path});
  ASSERT_TRUE(showUntilFirstShowDone(w));
  ASSERT_TRUE(doc().JAMLoaded());
  ASSERT_EQ(w.JAMImage32->devicePixelRatioF(), 2.0);
  const QImage& picture = w.JAMImage32->bitmap();
  EXPECT_EQ(picture.devicePixelRatio(), 2.0);
  EXPECT_EQ(picture.size(), QSize(512, 256));
  EXPECT_EQ(w.JAMImage32->pictureSize(), QSize(256, 128));
  // The first texture's frame is two device pixels wide, the canvas inside it plain.
  EXPECT_EQ(picture.pixel(1, 40), 0xFFFF0000u);  // selected: red
  EXPECT_EQ(picture.pixel(2, 40), kGround);
  EXPECT_EQ(picture.pixel(256 + 1, 128 + 40), 0xFF00FF00u);

  // The view shows the canvas pixel by pixel at its logical place (scroll range of the logical
  // size), and a click there selects the second texture.
  EXPECT_EQ(w.JAMImage32->horizontalScrollBar()->maximum(),
            std::max(0, 256 - w.JAMImage32->viewport()->width()));
  QWidget* viewport = w.JAMImage32->viewport();
  const QPointF at(130, 70);
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  EXPECT_EQ(doc().SelectedTexture(), 1);
  EXPECT_EQ(w.JAMImage32->bitmap().pixel(256 + 1, 128 + 40), 0xFFFF0000u);
  const QImage shown = viewport->grab().toImage();
  EXPECT_EQ(shown.devicePixelRatio(), 2.0);
  EXPECT_EQ(shown.pixel(2 * 10 + 1, 2 * 20 + 1), kGround);   // canvas (10, 20)
  EXPECT_EQ(shown.pixel(2 * 128 + 1, 2 * 64 + 1), 0xFFFF0000u);  // the second texture's corner
}

}  // namespace
}  // namespace quarvel::testing

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Every screen of this program is scaled by 2.
  setenv("QT_SCALE_FACTOR", "2", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
