// Reducing 24-bit pictures to 5-6-5: dithering keeps the average colour of every small area of a
// gradient, where plain rounding shows bands, and never touches colours already on 5-6-5 values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "jam/bitmap_exchange.h"
#include "jam/dither.h"
#include "jam_test_files.h"
#include "image/bitmap_file.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

int channel(Color c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); }

bool on565(Color c) { return Word565ToColor(ColorTo565(c)) == c; }

// The plain reduction as saving does it: the word's colour.
Color plain(Color c) { return Word565ToColor(ColorTo565(c)); }

// Slow gradients, so one value spans several pixels and a band covers whole 8 x 8 blocks;
// rows shift them a little, so the right-to-left rows matter.
Bitmap gradient(int width, int height) {
  Bitmap b(width, height, PixelFormat::Rgb24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color r = static_cast<Color>(40 + x / 4 + y / 16);
      const Color g = static_cast<Color>(100 + x / 8);
      const Color bl = static_cast<Color>(200 - x / 5 - y / 32);
      b.setPixel(x, y, r | (g << 8) | (bl << 16));
    }
  return b;
}

// The largest mean error of one channel over the 8 x 8 blocks, in 5-6-5 steps.
double worstBlockError(const Bitmap& original, const Bitmap& reduced, int k) {
  const double step = k == 1 ? 4.0 : 8.0;
  double worst = 0;
  for (int by = 0; by + 8 <= original.height(); by += 8)
    for (int bx = 0; bx + 8 <= original.width(); bx += 8) {
      double sum = 0;
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x)
          sum += channel(reduced.pixel(x, y), k) - channel(original.pixel(x, y), k);
      worst = std::max(worst, std::abs(sum / 64) / step);
    }
  return worst;
}

TEST(DitherTest, GradientKeepsItsBlockAveragesWherePlainRoundingBands) {
  const Bitmap picture = gradient(256, 64);
  const Bitmap dithered = ditherTo565(picture);
  Bitmap rounded = picture;
  for (int y = 0; y < rounded.height(); ++y)
    for (int x = 0; x < rounded.width(); ++x) rounded.setPixel(x, y, plain(picture.pixel(x, y)));

  ASSERT_EQ(dithered.width(), 256);
  ASSERT_EQ(dithered.height(), 64);
  for (int y = 0; y < dithered.height(); ++y)
    for (int x = 0; x < dithered.width(); ++x) ASSERT_TRUE(on565(dithered.pixel(x, y))) << x << "," << y;
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(worstBlockError(picture, dithered, k), 0.5) << "channel " << k;
    // Far closer than any rounding of pixels one by one, even to the nearest value, gets on
    // these blocks (up to 7/16 of a step): the error must really be spread.
    EXPECT_LT(worstBlockError(picture, dithered, k), 0.125) << "channel " << k;
    EXPECT_GE(worstBlockError(picture, rounded, k), 0.5) << "channel " << k;
  }
}

TEST(DitherTest, ColoursOn565ValuesComeThroughUnchanged) {
  // Every kind of picture already on 5-6-5 colours: noise of random words, flat areas, the
  // extremes, and a 16-bit picture.
  Bitmap noise(64, 32, PixelFormat::Rgb24);
  std::srand(7);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, Word565ToColor(static_cast<std::uint16_t>(std::rand() & 0xFFFF)));
  Bitmap extremes(4, 3, PixelFormat::Rgb24);
  extremes.fill(Word565ToColor(0xFFFF));
  extremes.setPixel(1, 1, 0);
  Bitmap words(33, 5, PixelFormat::Rgb565);
  for (int y = 0; y < words.height(); ++y)
    for (int x = 0; x < words.width(); ++x) words.setPixel(x, y, Word565ToColor(static_cast<std::uint16_t>(x * 1987 + y)));

  for (const Bitmap* b : {&noise, &extremes, &words}) {
    EXPECT_EQ(ditherTo565(*b), *b);
    EXPECT_EQ(reduceColors(*b, ColorReduction::Dither), *b);
    EXPECT_EQ(reduceColors(*b, ColorReduction::Plain), *b);
  }
}

TEST(DitherTest, BothImportsDitherOnlyWhenAsked) {
  testing::TempDir dir;
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  samples::makeEmpty(jam, 0, 64);
  const THWJAM_HEADER texture = samples::header(0, 0, 256, 64, 1, 0);
  const Bitmap picture = gradient(256, 64);
  const std::string file = dir / "gradient.png";
  saveBitmapFile(file, picture);

  const Bitmap canvasPlain = loadCanvasImport(jam, file);
  const Bitmap canvasDithered = loadCanvasImport(jam, file, ColorReduction::Dither);
  const Bitmap texturePlain = loadTextureImport(jam, texture, file).pixels.unpack();
  const Bitmap textureDithered = loadTextureImport(jam, texture, file, ColorReduction::Dither).pixels.unpack();
  EXPECT_EQ(canvasPlain, picture);
  EXPECT_EQ(texturePlain, picture);
  EXPECT_EQ(canvasDithered, ditherTo565(picture));
  EXPECT_EQ(textureDithered, ditherTo565(picture));
  EXPECT_NE(canvasDithered, canvasPlain);
}

}  // namespace
}  // namespace quarvel
