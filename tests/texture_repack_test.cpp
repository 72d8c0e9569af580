// Repacking an open document: every texture keeps its pixels at its new place, textures sharing
// a rectangle keep sharing it, the free canvas gets the free-area colour, undo and redo give
// back the exact bytes, the step holds only the rows that changed, and a refusal changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/document_edits.h"
#include "jam/texture_repack.h"
#include "jam_test_files.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using testing::Bytes;

class TextureRepackTest : public ::testing::Test {
 protected:
  TextureRepackTest() {
    // The example with room below, a texture reaching past the bottom, one sharing texture 0's
    // rectangle, an overlap and one without an area.
    samples::makeExample(jam);
    resizeCanvas(jam, 200);
    jam.Headers.push_back(samples::header(200, 190, 40, 20, 302, 0x1008));
    jam.Headers.push_back(samples::header(0, 0, 64, 64, 303, 0x8000));
    jam.Headers.push_back(samples::header(5, 5, 30, 30, 304, 0x1000));
    jam.Headers.push_back(samples::header(7, 9, 0, 16, 305, 0));
    jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size());
    // Paint the new rows, so a repack that drops them would show.
    for (int y = 128; y < 200; ++y)
      for (int x = 0; x < 256; ++x) jam.Canvas->setPixel(x, y, Word565ToColor(static_cast<std::uint16_t>(x * 97 + y * 31)));
    const Bytes bytes = jam.encodeFile();
    EXPECT_TRUE(jam.LoadFromBytes(bytes));
  }

  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
};

TEST_F(TextureRepackTest, TexturesMoveWithTheirPixels) {
  const THWJAM before = [&] {
    THWJAM copy(reporter);
    EXPECT_TRUE(copy.LoadFromBytes(jam.encodeFile()));
    return copy;
  }();
  const TextureRepack repack = repackTextures(jam);

  EXPECT_EQ(jam.CanvasHeight, before.CanvasHeight);
  int bottom = 0;
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    SCOPED_TRACE(i);
    const THWJAM_HEADER &was = before.Headers[i], &now = jam.Headers[i];
    EXPECT_EQ(now.Width, was.Width);
    EXPECT_EQ(now.TextureID, was.TextureID);
    EXPECT_EQ(now.Reserved2, was.Reserved2);
    if (!now.Width || !now.Height) {
      EXPECT_EQ(now.Offset, was.Offset);
      continue;
    }
    EXPECT_EQ(textureBitmap(*jam.Canvas, now), textureBitmap(*before.Canvas, was));
    bottom = std::max(bottom, now.top() + now.Height);
  }
  EXPECT_EQ(repack.rowsUsed, bottom);
  EXPECT_EQ(jam.Headers[8].Offset, jam.Headers[0].Offset);  // shared before, shared now
  // Nothing of the old canvas stays where no texture lies now.
  for (int y = 0; y < jam.CanvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; ++x) {
      const bool covered = std::any_of(jam.Headers.begin(), jam.Headers.end(), [&](const THWJAM_HEADER& h) {
        return x >= h.left() && x < h.left() + h.Width && y >= h.top() && y < h.top() + h.Height;
      });
      if (!covered) {
        ASSERT_EQ(jam.Canvas->pixel(x, y), kFreeAreaColor) << x << "," << y;
      }
    }
}

TEST_F(TextureRepackTest, UndoAndRedoGiveBackTheExactBytes) {
  const Bytes original = jam.encodeFile();
  const Bitmap oldCanvas = *jam.Canvas;
  const TextureRepack repack = repackTextures(jam);
  const Bytes repacked = jam.encodeFile();
  ASSERT_NE(repacked, original);

  // The step holds the changed rows and no others: its first and last rows changed, the rest
  // of the canvas did not.
  const Bitmap& now = *jam.Canvas;
  const int first = repack.before.top, rows = repack.before.pixels.height();
  ASSERT_GT(rows, 0);
  EXPECT_EQ(repack.after.top, first);
  const auto rowChanged = [&](int y) { return std::memcmp(oldCanvas.scanLine(y), now.scanLine(y), now.bytesPerLine()) != 0; };
  EXPECT_TRUE(rowChanged(first));
  EXPECT_TRUE(rowChanged(first + rows - 1));
  for (int y = 0; y < now.height(); ++y)
    if (y < first || y >= first + rows) {
      EXPECT_FALSE(rowChanged(y)) << y;
    }

  for (int round = 0; round < 2; ++round) {
    undoRepack(jam, repack);
    EXPECT_EQ(jam.encodeFile(), original);
    redoRepack(jam, repack);
    EXPECT_EQ(jam.encodeFile(), repacked);
  }
}

TEST_F(TextureRepackTest, RefusalsChangeNothing) {
  const struct {
    const char* name;
    void (*prepare)(THWJAM&);
    const char* message;
  } cases[] = {
      {"too wide", [](THWJAM& j) { j.Headers[3].Width = 300; }, "Texture 3 (ID 700) is 300 pixels wide; the canvas is 256."},
      {"too few rows", [](THWJAM& j) { resizeCanvas(j, 100); },
       "The textures do not fit on the canvas's 100 rows (they need at least 125)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    samples::CollectingReporter r;
    THWJAM doc(r);
    ASSERT_TRUE(doc.LoadFromBytes(jam.encodeFile()));
    c.prepare(doc);
    const Bytes before = doc.encodeFile();
    try {
      repackTextures(doc);
      ADD_FAILURE() << "packed";
    } catch (const PackError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(doc.encodeFile(), before);
  }
}

}  // namespace
}  // namespace quarvel
