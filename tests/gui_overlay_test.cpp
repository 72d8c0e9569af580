// The overlay drawn over the canvas: frames on the outermost pixels, IDs centred, clipping,
// colours and the grid options.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

#include "editor/overlay_renderer.h"
#include "ui/system_colors.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

constexpr QRgb kCanvasPixel = 0xFF000000;  // the test canvases are black
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;

struct Box {
  int left, top, width, height;
  int id = 7;
};

class OverlayTest : public ::testing::Test {
 protected:
  // A black canvas with the given textures, rendered with the given settings.
  QImage render(int canvasHeight, const std::vector<Box>& boxes, int selected = -1, OverlaySettings s = {},
               int ratio = 1) {
    samples::CollectingReporter reporter;
    THWJAM jam(reporter);
    samples::makeEmpty(jam, static_cast<int>(boxes.size()), canvasHeight);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      jam.Headers[i].Offset = THWJAM_HEADER::offsetOf(boxes[i].left, boxes[i].top);
      jam.Headers[i].Width = static_cast<std::uint16_t>(boxes[i].width);
      jam.Headers[i].Height = static_cast<std::uint16_t>(boxes[i].height);
      jam.Headers[i].TextureID = static_cast<std::uint16_t>(boxes[i].id);
    }
    QImage image;
    renderer.render(jam, s, selected, image, ratio);
    return image;
  }

  // The bounding box of the pixels of one colour inside a rectangle.
  static QRect pixelsOf(const QImage& image, QRgb color, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x)
        if (image.pixel(x, y) == color) box |= QRect(x, y, 1, 1);
    return box;
  }

  OverlayRenderer renderer;
};

TEST_F(OverlayTest, FrameLiesOnTheOutermostPixelsAndTheIdIsCentred) {
  const QImage image = render(64, {{0, 0, 64, 64, 25}}, -1);
  ASSERT_EQ(image.size(), QSize(256, 64));
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(image.pixel(i, 0), kGreen) << i;
    EXPECT_EQ(image.pixel(i, 63), kGreen) << i;
    EXPECT_EQ(image.pixel(0, i), kGreen) << i;
    EXPECT_EQ(image.pixel(63, i), kGreen) << i;
  }
  EXPECT_EQ(image.pixel(64, 0), kCanvasPixel);
  EXPECT_EQ(image.pixel(1, 1), kCanvasPixel);

  // The label's box starts at (31 - TW div 2, 31 - TH div 2) and holds every glyph pixel.
  const QSize text = renderer.textSize(QStringLiteral("25"));
  ASSERT_GT(text.width(), 0);
  const QRect labelBox(31 - text.width() / 2, 31 - text.height() / 2, text.width(), text.height());
  const QRect glyphs = pixelsOf(image, kGreen, QRect(1, 1, 62, 62));
  ASSERT_FALSE(glyphs.isEmpty());
  EXPECT_TRUE(labelBox.contains(glyphs)) << "glyphs outside the label box";
}

TEST_F(OverlayTest, LabelMovesWithTheCentreArithmetic) {
  // The same ID in two frames: the glyphs shift exactly as the truncating centre formula says.
  const QImage a = render(128, {{0, 0, 64, 64, 1234}});
  const QImage b = render(128, {{10, 20, 100, 41, 1234}});
  const QRect ga = pixelsOf(a, kGreen, QRect(1, 1, 62, 62));
  const QRect gb = pixelsOf(b, kGreen, QRect(11, 21, 98, 39));
  ASSERT_FALSE(ga.isEmpty());
  // x: (10 + 99 div 2) - (0 + 63 div 2) = 28; y: (20 + 40 div 2) - (0 + 63 div 2) = 9
  EXPECT_EQ(gb.topLeft() - ga.topLeft(), QPoint(28, 9));
  EXPECT_EQ(gb.size(), ga.size());
}

TEST_F(OverlayTest, DegenerateSizes) {
  // Width 1: a single column, no second one (the rows near the top are clear of the label).
  QImage image = render(32, {{10, 0, 1, 30, 0}});
  for (int y = 0; y < 30; ++y) EXPECT_EQ(image.pixel(10, y), kGreen) << y;
  for (int y = 1; y <= 3; ++y) {
    EXPECT_EQ(image.pixel(9, y), kCanvasPixel) << y;
    EXPECT_EQ(image.pixel(11, y), kCanvasPixel) << y;
  }

  // Width 0 wraps to 65535: the rows run to the right edge, the left column is drawn, there is
  // no right column, and the ID lies beyond the edge.
  image = render(32, {{200, 4, 0, 10, 0}});
  for (int x = 200; x < 256; ++x) {
    EXPECT_EQ(image.pixel(x, 4), kGreen) << x;
    EXPECT_EQ(image.pixel(x, 13), kGreen) << x;
  }
  EXPECT_EQ(image.pixel(199, 4), kCanvasPixel);
  for (int y = 5; y <= 12; ++y) EXPECT_EQ(image.pixel(200, y), kGreen) << y;
  EXPECT_TRUE(pixelsOf(image, kGreen, QRect(201, 5, 55, 8)).isEmpty()) << "no right column, no visible ID";

  // Height 0: the columns run to the bottom edge, there is no bottom row.
  image = render(32, {{8, 20, 10, 0, 0}});
  for (int y = 21; y < 32; ++y) {
    EXPECT_EQ(image.pixel(8, y), kGreen) << y;
    EXPECT_EQ(image.pixel(17, y), kGreen) << y;
  }
  for (int x = 8; x <= 17; ++x) EXPECT_EQ(image.pixel(x, 20), kGreen) << x;
  EXPECT_EQ(image.pixel(12, 31), kCanvasPixel);
}

TEST_F(OverlayTest, FramesAreClippedAtTheEdges) {
  const QImage image = render(16, {{250, 10, 20, 20, 99}, {0, 40, 8, 8, 1}});
  for (int x = 250; x < 256; ++x) EXPECT_EQ(image.pixel(x, 10), kGreen) << x;
  for (int y = 11; y < 16; ++y) EXPECT_EQ(image.pixel(250, y), kGreen) << y;
  EXPECT_EQ(image.pixel(240, 10), kCanvasPixel);
  EXPECT_TRUE(pixelsOf(image, kGreen, QRect(0, 0, 200, 10)).isEmpty()) << "texture below the canvas drew";
}

TEST_F(OverlayTest, GridOptionsAndSelection) {
  const std::vector<Box> boxes = {{0, 0, 16, 16}, {32, 0, 16, 16}};
  struct Case {
    bool grid, onlySelection;
    int selected;
    QRgb first, second;  // the top-left pixel of each texture
  } cases[] = {
      {true, false, 1, kGreen, kRed},
      {true, true, 0, kRed, kGreen},
      {false, false, 0, kCanvasPixel, kCanvasPixel},
      {false, true, 1, kCanvasPixel, kRed},
      {false, true, -1, kCanvasPixel, kCanvasPixel},
      {true, false, 5, kGreen, kGreen},
  };
  for (const Case& c : cases) {
    OverlaySettings s;
    s.ShowGrid = c.grid;
    s.OnlyShowSelection = c.onlySelection;
    const QImage image = render(16, boxes, c.selected, s);
    EXPECT_EQ(image.pixel(0, 0), c.first) << c.grid << c.onlySelection << c.selected;
    EXPECT_EQ(image.pixel(32, 0), c.second) << c.grid << c.onlySelection << c.selected;
  }
}

TEST_F(OverlayTest, LaterTexturesDrawOverEarlierOnes) {
  // Texture 1 covers texture 0's top row; the selected first one is not moved to the end.
  const QImage image = render(32, {{0, 0, 16, 16}, {0, 0, 16, 16}}, 0);
  EXPECT_EQ(image.pixel(5, 0), kGreen);
}

TEST_F(OverlayTest, LabelsAreWhatTheFontDrawsForTheWholeString) {
  // Labels are composed from cached digit glyphs; the reference here is the font drawing each
  // ID as one string at the place the centring arithmetic gives for its measured size. Boxes
  // of 64 x 24, four to a row, 128 to a sheet; the IDs run over every count of digits.
  constexpr int kPerRow = 4, kWidth = 64, kHeight = 24, kPerSheet = kPerRow * (768 / kHeight);
  std::vector<int> ids;
  for (int id = 0; id < 1792; ++id) ids.push_back(id);
  for (int id = 9990; id < 9990 + kPerSheet; ++id) ids.push_back(id);
  for (int id = 65536 - kPerSheet; id < 65536; ++id) ids.push_back(id);

  QImage reference;
  for (std::size_t first = 0; first < ids.size(); first += kPerSheet) {
    std::vector<Box> boxes;
    for (std::size_t i = first; i < std::min(ids.size(), first + kPerSheet); ++i) {
      const int n = static_cast<int>(i - first);
      boxes.push_back({(n % kPerRow) * kWidth, (n / kPerRow) * kHeight, kWidth, kHeight, ids[i]});
    }
    const QImage image = render(768, boxes);

    reference = QImage(256, 768, QImage::Format_RGB32);
    reference.setDotsPerMeterX(3780);  // 96 dots per inch, as the labels' points are meant
    reference.setDotsPerMeterY(3780);
    reference.fill(kCanvasPixel);
    {
      QPainter p(&reference);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.setFont(renderer.font());
      p.setPen(QColor::fromRgb(kGreen));
      const QFontMetrics metrics(renderer.font(), &reference);
      for (const Box& b : boxes) {
        p.drawRect(b.left, b.top, b.width - 1, b.height - 1);  // the outermost pixels
        const QString text = QString::number(b.id);
        const QSize size = renderer.textSize(text);
        const int x = b.left + (b.width - 1) / 2 - size.width() / 2;
        const int y = b.top + (b.height - 1) / 2 - size.height() / 2;
        p.drawText(QPoint(x, y + metrics.ascent()), text);
      }
    }
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 256; ++x)
        if (image.pixel(x, y) != reference.pixel(x, y)) {
          const Box& b = boxes[static_cast<std::size_t>((y / kHeight) * kPerRow + x / kWidth)];
          FAIL() << "ID " << b.id << " differs at " << x << "," << y;
        }
  }
}

TEST_F(OverlayTest, AtDevicePixelRatioTwoLabelsAreDrawnInDevicePixels) {
  // Frames and canvas stay one canvas pixel each (two by two device pixels); the labels are the
  // font drawn at twice the size, not the small labels doubled.
  constexpr int kRatio = 2;
  std::vector<Box> boxes;
  const int ids[] = {0, 7, 18, 256, 1234, 1791, 9090, 65535};
  for (int i = 0; i < 8; ++i) boxes.push_back({(i % 4) * 64, (i / 4) * 40, 64, 40 - (i % 3), ids[i]});
  const QImage small = render(80, boxes, 1);
  const QImage image = render(80, boxes, 1, {}, kRatio);
  ASSERT_EQ(image.size(), QSize(256 * kRatio, 80 * kRatio));
  EXPECT_EQ(image.devicePixelRatio(), kRatio);

  QFont big = renderer.font();
  big.setPixelSize(renderer.font().pixelSize() * kRatio);
  QImage reference(image.size(), QImage::Format_RGB32);
  reference.setDotsPerMeterX(3780);
  reference.setDotsPerMeterY(3780);
  reference.fill(kCanvasPixel);
  {
    QPainter p(&reference);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QFontMetrics metrics(big, &reference);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      const QColor color = QColor::fromRgb(i == 1 ? kRed : kGreen);
      const int r = kRatio, w1 = b.width - 1, h1 = b.height - 1;
      p.fillRect(b.left * r, b.top * r, b.width * r, r, color);
      p.fillRect(b.left * r, (b.top + h1) * r, b.width * r, r, color);
      p.fillRect(b.left * r, b.top * r, r, b.height * r, color);
      p.fillRect((b.left + w1) * r, b.top * r, r, b.height * r, color);
      const QString text = QString::number(b.id);
      const int x = (b.left + w1 / 2) * r + r / 2 - metrics.horizontalAdvance(text) / 2;
      const int y = (b.top + h1 / 2) * r + r / 2 - metrics.height() / 2;
      p.setFont(big);
      p.setPen(color);
      p.drawText(QPoint(x, y + metrics.ascent()), text);
    }
  }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(image.pixel(x, y), reference.pixel(x, y)) << "at " << x << "," << y;

  // The labels differ from the ratio-1 labels doubled; everything else is the same.
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) differing += image.pixel(x, y) != small.pixel(x / kRatio, y / kRatio);
  EXPECT_GT(differing, 0) << "the labels are the small ones doubled";

  // Back at ratio 1, the picture is as it was before.
  EXPECT_EQ(render(80, boxes, 1), small);
}

TEST(ColorValues, ConvertToDisplayPixels) {
  EXPECT_EQ(colorToPixel(0x0000FF), 0xFFFF0000u);  // red in the low byte
  EXPECT_EQ(colorToPixel(0xFF0000), 0xFF0000FFu);
  EXPECT_EQ(colorToPixel(0x123456), 0xFF563412u);
  const QColor workspace = QApplication::palette().color(QPalette::Active, QPalette::Dark);
  EXPECT_EQ(colorToPixel(clAppWorkSpace), workspace.rgb() | 0xFF000000u);
  const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
  EXPECT_EQ(colorToPixel(clBtnFace), face.rgb() | 0xFF000000u);
}

}  // namespace
}  // namespace quarvel
