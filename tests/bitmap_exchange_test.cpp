// The canvas and single textures moved between a document and bitmap files: round trips that
// keep every pixel word, the refusals with their exact texts, and patches that undo themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam_test_files.h"
#include "image/bitmap_file.h"
#include "image/bmp_codec.h"
#include "platform/file_io.h"
#include "image/png_codec.h"
#include "tools/sample_bitmaps.h"
#include "tools/sample_documents.h"
#include "tools/sample_pngs.h"

namespace quarvel {
namespace {

using samples::BmpFile;
using testing::Bytes;

const std::string kFormatMessage = "Error: Hardware-Graphics must be in 16- or 24-Bit-Format";

// Every canvas pixel as its file word, row by row.
std::vector<std::uint16_t> canvasWords(const THWJAM& jam) {
  std::vector<std::uint16_t> words;
  for (int y = 0; y < jam.Canvas->height(); ++y)
    for (int x = 0; x < jam.Canvas->width(); ++x) words.push_back(ColorTo565(jam.Canvas->pixel(x, y)));
  return words;
}

// A PNG file of the given colour type and bit depth, its samples a pattern within the depth's
// range (a two-colour palette for colour type 3).
Bytes pngFile(std::uint8_t colorType, std::uint8_t bitDepth, std::uint32_t width, std::uint32_t height) {
  samples::PngFile f;
  f.width = width;
  f.height = height;
  f.colorType = colorType;
  f.bitDepth = bitDepth;
  const int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : colorType == 4 ? 2 : 1;
  const std::uint32_t top = colorType == 3 ? 1 : (1u << bitDepth) - 1;
  for (std::size_t i = 0; i < std::size_t{width} * height * channels; ++i)
    f.samples.push_back(static_cast<std::uint16_t>(i * 7 % (top + 1)));
  if (colorType == 3) f.palette = {0x102030, 0xF0E0D0};
  return samples::pngBytes(f);
}

class BitmapExchangeTest : public ::testing::Test {
 protected:
  BitmapExchangeTest() { samples::makeExample(jam); }

  std::string write(const std::string& name, const Bytes& bytes) {
    testing::writeBytes(dir / name, bytes);
    return dir / name;
  }

  template <class F>
  std::string refusal(F&& f) {
    return refusalOf<ImportRefused>(std::forward<F>(f));
  }
  // The text of the Refusal the call throws.
  template <class Refusal, class F>
  std::string refusalOf(F&& f) {
    try {
      f();
    } catch (const Refusal& e) {
      return e.what();
    }
    return "(accepted)";
  }

  testing::TempDir dir;
  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
};

TEST_F(BitmapExchangeTest, CanvasExportThenImportKeepsEveryPixelWord) {
  const Bytes before = jam.encodeFile();
  const std::string file = dir / "cars.bmp";
  exportCanvas(jam, file);
  EXPECT_EQ(loadBitmapFile(file).info.format, FilePixelFormat::Rgb24);

  Bitmap old = replaceCanvas(jam, loadCanvasImport(jam, file));
  EXPECT_EQ(old, *jam.Canvas);
  EXPECT_EQ(jam.encodeFile(), before);
}

TEST_F(BitmapExchangeTest, FiveSixFiveImportGivesExactlyTheBitmapsWordsAndIsExportedAsSuch) {
  // Every word there is, in a canvas of 256 rows.
  samples::makeEmpty(jam, 0, 256);
  Bitmap words(256, 256, PixelFormat::Rgb565);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      words.scanLine(y)[2 * x] = static_cast<std::uint8_t>(x);
      words.scanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(y);
    }
  const std::string file = write("words.bmp", encodeBmp(words));

  replaceCanvas(jam, loadCanvasImport(jam, file));
  EXPECT_EQ(jam.Canvas->pixelFormat(), PixelFormat::Rgb565);
  THWJAM saved(reporter);
  ASSERT_TRUE(saved.LoadFromBytes(jam.encodeFile()));
  const std::vector<std::uint16_t> got = canvasWords(saved);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i) << "pixel " << i;

  const std::string again = dir / "again.bmp";
  exportCanvas(jam, again);
  EXPECT_EQ(testing::readBytes(again), testing::readBytes(file));
}

TEST_F(BitmapExchangeTest, CanvasImportTestsTheFormatBeforeTheSize) {
  const int h = jam.CanvasHeight;
  const std::string sizeMessage =
      "Error: The bitmap must have the same dimensions as the original image (Width: 256; Height: 128)!";
  const struct {
    const char* kind;
    int height;
    std::string message;
  } cases[] = {
      {"5-5-5", h, kFormatMessage},     {"32-bit", h, kFormatMessage},  {"palette", h, kFormatMessage},
      {"palette", h + 1, kFormatMessage}, {"24-bit", h + 1, sizeMessage}, {"5-6-5", h - 1, sizeMessage},
      {"24-bit", h, "(accepted)"},      {"5-6-5", h, "(accepted)"},
  };
  for (const auto& c : cases) {
    const std::string file = write("canvas.bmp", samples::blankBmp(c.kind, 256, c.height));
    EXPECT_EQ(refusal([&] { loadCanvasImport(jam, file); }), c.message) << c.kind << " " << c.height;
  }
  // A width other than 256 is the size message too.
  const std::string narrow = write("narrow.bmp", encodeBmp(Bitmap(255, h, PixelFormat::Rgb24)));
  EXPECT_EQ(refusal([&] { loadCanvasImport(jam, narrow); }), sizeMessage);
}

TEST_F(BitmapExchangeTest, CanvasExportToPngThenImportKeepsEveryPixelWord) {
  // A 24-bit canvas, and a 5-6-5 one holding every word there is: PNG has no 5-6-5 kind, so
  // that one is written as the 24-bit colours of its words, which turn back into the same words.
  Bitmap words(256, 256, PixelFormat::Rgb565);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      words.scanLine(y)[2 * x] = static_cast<std::uint8_t>(x);
      words.scanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(y);
    }
  for (const bool fiveSixFive : {false, true}) {
    SCOPED_TRACE(fiveSixFive ? "5-6-5 canvas" : "24-bit canvas");
    if (fiveSixFive) {
      samples::makeEmpty(jam, 0, 256);
      replaceCanvas(jam, words);
    }
    const Bytes before = jam.encodeFile();
    const std::string file = dir / (fiveSixFive ? "words.PNG" : "cars.png");
    exportCanvas(jam, file);
    ASSERT_TRUE(hasPngSignature(testing::readBytes(file)));
    EXPECT_EQ(loadBitmapFile(file).info.format, FilePixelFormat::Rgb24);

    replaceCanvas(jam, loadCanvasImport(jam, file));
    EXPECT_EQ(jam.Canvas->pixelFormat(), PixelFormat::Rgb24);
    EXPECT_EQ(jam.encodeFile(), before);
  }
}

TEST_F(BitmapExchangeTest, PngKindsForTheCanvasAndForTextures) {
  // The canvas takes only 8-bit truecolour without alpha; the format is tested before the size.
  const int h = jam.CanvasHeight;
  const std::string sizeMessage =
      "Error: The bitmap must have the same dimensions as the original image (Width: 256; Height: 128)!";
  const struct {
    const char* kind;
    std::uint8_t colorType, bitDepth;
    int height;
    std::string message;
  } cases[] = {
      {"truecolour 8-bit", 2, 8, h, "(accepted)"},
      {"truecolour 8-bit, a row too many", 2, 8, h + 1, sizeMessage},
      {"truecolour with alpha", 6, 8, h, kFormatMessage},
      {"truecolour 16-bit", 2, 16, h, kFormatMessage},
      {"palette", 3, 8, h, kFormatMessage},
      {"palette, a row too many", 3, 1, h + 1, kFormatMessage},
      {"grey", 0, 8, h, kFormatMessage},
      {"grey with alpha 16-bit", 4, 16, h, kFormatMessage},
  };
  for (const auto& c : cases) {
    const std::string file = write("canvas.png", pngFile(c.colorType, c.bitDepth, 256, static_cast<std::uint32_t>(c.height)));
    EXPECT_EQ(refusal([&] { loadCanvasImport(jam, file); }), c.message) << c.kind;
  }

  // A texture takes every kind, alpha dropped, converted into the canvas's format.
  THWJAM_HEADER t;
  t.Offset = THWJAM_HEADER::offsetOf(100, 20);
  t.Width = 13;
  t.Height = 6;
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    jam.Canvas->setPixelFormat(format);
    for (const samples::PngVariant& v : samples::pngVariants()) {
      SCOPED_TRACE(v.name + (format == PixelFormat::Rgb565 ? " onto 5-6-5" : " onto 24-bit"));
      const CanvasPatch patch = loadTextureImport(jam, t, write("texture.png", v.bytes));
      Bitmap expected = v.picture;
      expected.setPixelFormat(format);
      EXPECT_EQ(patch.pixels.unpack(), expected);
    }
  }
}

TEST_F(BitmapExchangeTest, TextureExportAndImportRoundTrip) {
  const THWJAM_HEADER& logo = jam.Headers[4];  // 32 x 16 at (8, 65)
  const Bytes before = jam.encodeFile();
  const std::string file = dir / "5_32x16.bmp";
  exportTexture(jam, logo, file);
  const LoadedBitmap exported = loadBitmapFile(file);
  EXPECT_EQ(exported.info.format, FilePixelFormat::Rgb24);
  ASSERT_EQ(exported.bitmap.width(), 32);
  ASSERT_EQ(exported.bitmap.height(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(exported.bitmap.pixel(x, y), jam.Canvas->pixel(8 + x, 65 + y));

  const CanvasPatch patch = loadTextureImport(jam, logo, file);
  EXPECT_EQ(patch.left, 8);
  EXPECT_EQ(patch.top, 65);
  applyPatch(*jam.Canvas, patch);
  EXPECT_EQ(jam.encodeFile(), before);
}

TEST_F(BitmapExchangeTest, TextureImportTakesAnyFormatConvertsAndCanBeUndone) {
  // A 4 x 2 palette bitmap onto a 4 x 2 texture at (250, 3), on a 24-bit and a 5-6-5 canvas.
  BmpFile f;
  f.width = 4;
  f.height = 2;
  f.bitCount = 4;
  f.palette = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
  f.pixelData = {0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0};  // bottom row first
  const std::string file = write("small.bmp", samples::bmpBytes(f));
  THWJAM_HEADER t;
  t.Offset = THWJAM_HEADER::offsetOf(250, 3);
  t.Width = 4;
  t.Height = 2;
  const Color top[4] = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF}, bottom[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};

  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    SCOPED_TRACE(format == PixelFormat::Rgb565 ? "5-6-5 canvas" : "24-bit canvas");
    samples::makeExample(jam);
    jam.Canvas->setPixelFormat(format);
    const Bitmap before = *jam.Canvas;

    const CanvasPatch patch = loadTextureImport(jam, t, file);
    EXPECT_EQ(patch.pixels.pixelFormat(), format);
    const CanvasPatch undo = applyPatch(*jam.Canvas, patch);
    for (int x = 0; x < 4; ++x) {
      const auto inCanvas = [&](Color c) { return format == PixelFormat::Rgb565 ? Word565ToColor(ColorTo565(c)) : c; };
      EXPECT_EQ(jam.Canvas->pixel(250 + x, 3), inCanvas(top[x]));
      EXPECT_EQ(jam.Canvas->pixel(250 + x, 4), inCanvas(bottom[x]));
    }
    EXPECT_EQ(jam.Canvas->pixel(249, 3), before.pixel(249, 3));
    EXPECT_EQ(jam.Canvas->pixel(250, 5), before.pixel(250, 5));

    EXPECT_EQ(applyPatch(*jam.Canvas, undo), patch);  // undoing hands back the redo
    EXPECT_EQ(*jam.Canvas, before);
  }

  t.Width = 5;
  EXPECT_EQ(refusal([&] { loadTextureImport(jam, t, file); }),
            "Error: The bitmap must have the same dimensions as the original image (Width: 5; Height: 2)!");
}

TEST_F(BitmapExchangeTest, TextureReachingPastTheCanvas) {
  // 16 x 8 at (248, 124) on a 256 x 128 canvas: an 8 x 4 part lies on it. The export is black
  // outside that part; the import changes only that part.
  THWJAM_HEADER t;
  t.Offset = THWJAM_HEADER::offsetOf(248, 124);
  t.Width = 16;
  t.Height = 8;
  const Bitmap exported = textureBitmap(*jam.Canvas, t);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(exported.pixel(x, y), x < 8 && y < 4 ? jam.Canvas->pixel(248 + x, 124 + y) : 0u) << x << "," << y;

  Bitmap white(16, 8, PixelFormat::Rgb24);
  white.fill(0xFFFFFF);
  const std::string file = write("white.bmp", encodeBmp(white));
  const CanvasPatch patch = loadTextureImport(jam, t, file);
  EXPECT_EQ(patch.left, 248);
  EXPECT_EQ(patch.top, 124);
  EXPECT_EQ(patch.pixels.width(), 8);
  EXPECT_EQ(patch.pixels.height(), 4);

  // Wholly off the canvas (below it, just below or above it, above it through a negative
  // offset): refused, as nothing would be put; the export is all black. One row on it is taken.
  const struct {
    const char* name;
    std::int32_t offset;
    bool off;
  } cases[] = {
      {"far below", THWJAM_HEADER::offsetOf(0, 200), true},
      {"just below", THWJAM_HEADER::offsetOf(0, 128), true},
      {"far above", -512 * 20, true},
      {"just above", -512 * 8, true},
      {"last row", THWJAM_HEADER::offsetOf(0, 127), false},
      {"first row from above", -512 * 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Offset = c.offset;
    EXPECT_EQ(textureOffCanvas(jam, t), c.off);
    if (c.off) {
      EXPECT_EQ(refusal([&] { loadTextureImport(jam, t, file); }),
                "The texture lies outside the canvas; nothing was imported.");
      EXPECT_EQ(textureBitmap(*jam.Canvas, t), Bitmap(16, 8, PixelFormat::Rgb24));  // all black
    } else {
      EXPECT_EQ(loadTextureImport(jam, t, file).pixels.height(), 1);
    }
  }
  // A texture without pixels is no texture off the canvas: its import is refused for its size.
  t.Offset = THWJAM_HEADER::offsetOf(0, 200);
  t.Height = 0;
  EXPECT_FALSE(textureOffCanvas(jam, t));
}

// A header may claim up to 65535 x 65535 pixels; a picture of a texture is made only within the
// readers' pixel limit, and a larger one is refused before anything is allocated or written.
TEST_F(BitmapExchangeTest, TexturePicturesStayWithinThePictureLimit) {
  const struct {
    std::uint16_t width, height;
    bool made;
  } cases[] = {
      {8192, 8192, true},     // exactly the limit
      {65535, 1024, true},    // 67,107,840 pixels
      {65535, 1025, false},   // 67,173,375
      {8193, 8192, false},
      {65535, 65535, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    THWJAM_HEADER t;
    t.Width = c.width;
    t.Height = c.height;
    if (c.made) {
      EXPECT_NO_THROW(checkTexturePictureSize(t));
      continue;
    }
    const std::string message = "Error: The texture is too large for a picture (" + std::to_string(c.width) + " x " +
                                std::to_string(c.height) + " pixels; at most 67108864 are made).";
    EXPECT_EQ(refusalOf<TextureTooLarge>([&] { checkTexturePictureSize(t); }), message);
    EXPECT_EQ(refusalOf<TextureTooLarge>([&] { textureBitmap(*jam.Canvas, t); }), message);
    for (const char* name : {"t.bmp", "t.png"})
      EXPECT_EQ(refusalOf<TextureTooLarge>([&] { exportTexture(jam, t, dir / name); }), message);
    EXPECT_TRUE(testing::listDir(dir.path()).empty());
  }
}

TEST_F(BitmapExchangeTest, UnreadableFilesAreNotRefusalsButErrors) {
  // The commands show a refusal in their own box; anything else reaches the default handler.
  const std::string bad = write("bad.bmp", Bytes{'B', 'M', 0});
  EXPECT_THROW(loadCanvasImport(jam, bad), BitmapFileError);
  EXPECT_THROW(loadTextureImport(jam, jam.Headers[0], bad), BitmapFileError);
  EXPECT_THROW(loadCanvasImport(jam, dir / "missing.bmp"), FileError);
}

}  // namespace
}  // namespace quarvel
