// Pixels packed for the undo history: whatever they hold and however they are stored, unpacking
// gives back exactly the pixels that were packed, and the stored form is never larger than the
// picture's own bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/document_edits.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

// A small generator, so the noise is the same in every run.
std::uint32_t nextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// 5-6-5 colours: what a canvas holds after opening a file.
Color on565(std::uint32_t v) { return Word565ToColor(static_cast<std::uint16_t>(v)); }

struct Content {
  const char* name;
  std::function<Color(int x, int y, std::uint32_t& rnd)> colour;
};

const std::vector<Content>& contents() {
  static const std::vector<Content> all = {
      {"flat", [](int, int, std::uint32_t&) { return on565(0x8410); }},
      {"stripes", [](int x, int, std::uint32_t&) { return on565(x / 5 % 2 ? 0xF800 : 0x001F); }},
      {"noise", [](int, int, std::uint32_t& rnd) { return on565(nextRandom(rnd)); }},
      {"runs and noise",
       [](int x, int y, std::uint32_t& rnd) { return (x + y) % 7 < 3 ? on565(0x07E0) : on565(nextRandom(rnd)); }},
      // One pixel off the 5-6-5 colours is enough to keep 24-bit pixels.
      {"one 24-bit colour",
       [](int x, int y, std::uint32_t&) { return x == 3 && y == 2 ? Color{0x010203} : on565(0xFFFF); }},
      {"24-bit noise", [](int, int, std::uint32_t& rnd) { return Color{nextRandom(rnd) & 0xFFFFFF}; }},
      {"pure black", [](int, int, std::uint32_t&) { return Color{0}; }},
  };
  return all;
}

Bitmap picture(int width, int height, PixelFormat format, const Content& content) {
  Bitmap b(width, height, PixelFormat::Rgb24);
  std::uint32_t rnd = 7;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.setPixel(x, y, content.colour(x, y, rnd));
  b.setPixelFormat(format);
  return b;
}

TEST(PackedPixels, GiveBackExactlyWhatWasPackedInBothFormats) {
  const std::vector<std::pair<int, int>> sizes = {{1, 1}, {3, 1}, {1, 9}, {17, 5}, {256, 40}, {200, 3}};
  for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    for (const Content& content : contents()) {
      for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::string(content.name) + (format == PixelFormat::Rgb24 ? " 24-bit " : " 5-6-5 ") +
                     std::to_string(w) + "x" + std::to_string(h));
        const Bitmap original = picture(w, h, format, content);
        const PackedPixels packed(original);
        EXPECT_EQ(packed.width(), w);
        EXPECT_EQ(packed.height(), h);
        EXPECT_EQ(packed.pixelFormat(), format);
        EXPECT_EQ(packed.unpack(), original);
        EXPECT_LE(packed.storedBytes(), original.bytesPerLine() * static_cast<std::size_t>(h));
      }
    }
  }
}

TEST(PackedPixels, StoreFileWordsUnlessA24BitColourWouldBeLost) {
  struct Case {
    const char* content;
    std::size_t mostBytesPerPixel;  // 2: words; 3: the 24-bit bytes kept
    std::size_t leastBytesPerPixel;
  };
  // 256 x 64 pixels of each.
  const std::vector<Case> cases = {
      {"flat", 0, 0},  // a few run codes
      {"stripes", 1, 0},
      {"noise", 2, 2},  // coding would not make it smaller
      {"one 24-bit colour", 3, 3},
      {"24-bit noise", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const Content* content = nullptr;
    for (const Content& k : contents())
      if (std::string(k.name) == c.content) content = &k;
    ASSERT_NE(content, nullptr);
    const std::size_t pixels = 256 * 64;
    const std::size_t stored = PackedPixels(picture(256, 64, PixelFormat::Rgb24, *content)).storedBytes();
    EXPECT_LE(stored, c.mostBytesPerPixel * pixels + (c.mostBytesPerPixel == 0 ? 512 : 0));
    EXPECT_GE(stored, c.leastBytesPerPixel * pixels);
  }
}

TEST(PackedPixels, AreaOfACanvasAndPuttingItBackAnywhere) {
  for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    for (const Content& content : contents()) {
      SCOPED_TRACE(content.name);
      const Bitmap canvas = picture(256, 48, format, content);
      const PackedPixels area = PackedPixels::fromArea(canvas, 250, 10, 6, 20);
      Bitmap expected(6, 20, format);
      copyRect(canvas, 250, 10, 6, 20, expected, 0, 0);
      EXPECT_EQ(area.unpack(), expected);

      // Inside another picture, clipped at its edges, and into the other pixel format: as copyRect.
      for (const auto& [left, top] : std::vector<std::pair<int, int>>{{0, 0}, {3, 4}, {-2, -5}, {252, 45}}) {
        for (const PixelFormat target : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
          Bitmap got(256, 48, target), want(256, 48, target);
          got.fill(0x123456);
          want.fill(0x123456);
          area.unpackInto(got, left, top);
          copyRect(expected, 0, 0, 6, 20, want, left, top);
          EXPECT_EQ(got, want) << left << "," << top;
        }
      }
    }
  }
  const Bitmap canvas(16, 16, PixelFormat::Rgb24);
  EXPECT_THROW(PackedPixels::fromArea(canvas, 12, 0, 5, 1), std::logic_error);
}

TEST(PackedPixels, DeleteAndCanvasHeightUndoRestoreA24BitImportExactly) {
  // After a 24-bit import the canvas holds colours a file cannot; undo must not round them.
  const Content& noise = contents()[5];
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  jam.CanvasHeight = 64;
  jam.Canvas = std::make_unique<Bitmap>(picture(256, 64, PixelFormat::Rgb24, noise));
  THWJAM_HEADER h;
  h.Offset = THWJAM_HEADER::offsetOf(10, 5);
  h.Width = 100;
  h.Height = 40;
  jam.Headers = {h};
  jam.TextureCount = 1;
  const Bitmap before = *jam.Canvas;

  const DeletedTexture deleted = deleteTexture(jam, 0);
  EXPECT_NE(*jam.Canvas, before);
  restoreTexture(jam, deleted);
  EXPECT_EQ(*jam.Canvas, before);

  const CanvasResize resize = resizeCanvas(jam, 20);
  restoreCanvasSize(jam, resize);
  EXPECT_EQ(*jam.Canvas, before);
}

}  // namespace
}  // namespace quarvel
