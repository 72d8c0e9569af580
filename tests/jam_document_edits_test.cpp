// The document changes the editing commands and their undo steps are built on, and how typed
// integers are read: each change, its reverse (the document's bytes come back exactly), clipping
// at the canvas edges and the limits of the header table and the canvas, and the black fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "jam/black_fix.h"
#include "jam/document_edits.h"
#include "platform/integer_text.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using samples::CollectingReporter;

// A pixel position on a test bitmap, x the column and y the row, used to place the black-fix
// cases.
struct Point {
  int x, y;
};

// Passes 0 as the sixth argument of samples::header, so each case gives only left, top, width,
// height and ID.
THWJAM_HEADER texture(int left, int top, int width, int height, int id) {
  return samples::header(left, top, width, height, id, 0);
}

// A document with every canvas pixel different from its neighbours, so a misplaced row or
// column shows up in the bytes.
class DocumentEditsTest : public ::testing::Test {
 protected:
  // Replaces the document with an empty one whose texture count matches the header list, then sets
  // the headers, the pixel format and every pixel.
  void make(int height, std::vector<THWJAM_HEADER> headers, PixelFormat format = PixelFormat::Rgb24) {
    samples::makeEmpty(jam, static_cast<int>(headers.size()), height);
    jam.Headers = std::move(headers);
    jam.Canvas->setPixelFormat(format);
    // The colour mixes x and y in different bytes, so a pixel moved to another place no longer
    // matches. For example, pixel (3, 2) gets 24 | 8 << 8 | 40 << 16, which is 0x280818.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kCanvasWidth; ++x)
        jam.Canvas->setPixel(x, y, static_cast<Color>((x * 8) | ((y * 4 % 256) << 8) | (((x + y) % 32 * 8) << 16)));
  }

  // Declared before jam because jam is built with a reference to it, and members are initialised
  // in declaration order.
  CollectingReporter reporter;
  THWJAM jam{reporter};
};

// Leading spaces are read but trailing ones are not. "$", "x", "X" and "0x" start hex. Hex fills
// all 32 bits, so "$FFFFFFFF" reads as -1, while a ninth hex digit, a sign before hex or a decimal
// past the int32 range gives no value.
TEST(IntegerText, ReadsDecimalAndHexForms) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"12", 12},          {"  12", 12},      {"+7", 7},       {"-5", -5},         {"0", 0},
      {"$1F", 31},         {"x10", 16},       {"X10", 16},     {"0x10", 16},       {"0Xff", 255},
      {"$FFFFFFFF", -1},   {"2147483647", 2147483647},         {"-2147483648", -2147483647 - 1},
      {"2147483648", {}},  {"", {}},          {"   ", {}},     {"12 ", {}},        {"1a", {}},
      {"$", {}},           {"0x", {}},        {"-$10", {}},    {"$100000000", {}}, {"-", {}},
      {"abc", {}},         {"1.5", {}},       {"0x1G", {}},
  };
  // textToInteger returns an empty optional for any text it can't read.
  for (const auto& [text, expected] : cases) EXPECT_EQ(textToInteger(text), expected) << '"' << text << '"';
  EXPECT_EQ(notAnIntegerMessage("abc"), "'abc' is not a valid integer value");
}

TEST_F(DocumentEditsTest, DeleteFillsTheClippedRectangleAndRestoreBringsEverythingBack) {
  struct Case {
    const char* name;
    THWJAM_HEADER deleted;
    int left, top, width, height;  // the filled area, clipped to the 32-row canvas
  };
  THWJAM_HEADER negative = texture(0, 0, 8, 8, 5);
  negative.Offset = -516;  // left -2, top -1 (both truncated toward zero)
  // Clipping examples: rows 28 to 47 on 32 rows leave 4, and columns 200 to 299 on 256 leave 56.
  // The negative offset gives columns -2 to 5 and rows -1 to 6, which leaves 6 by 7 from the
  // origin. An empty area is reported as 0, 0, 0, 0.
  const Case cases[] = {
      {"inside", texture(8, 4, 16, 8, 1), 8, 4, 16, 8},
      {"over the bottom edge", texture(200, 28, 100, 20, 2), 200, 28, 56, 4},
      {"zero width", texture(10, 10, 0, 5, 3), 0, 0, 0, 0},
      {"below the canvas", texture(0, 40, 8, 8, 4), 0, 0, 0, 0},
      {"negative offset", negative, 0, 0, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The deleted texture sits between two others; the first overlaps it.
    make(32, {texture(0, 0, 20, 20, 10), c.deleted, texture(100, 0, 8, 8, 12)});
    // The encoded bytes are kept so that restoring can be checked byte for byte, header order
    // included.
    const std::vector<std::uint8_t> before = jam.encodeFile();
    const Bitmap canvasBefore = *jam.Canvas;

    // The returned DeletedTexture holds the removed header and a copy of the pixels it covered,
    // which is all restoreTexture needs.
    DeletedTexture d = deleteTexture(jam, 1);
    EXPECT_EQ(jam.TextureCount, 2);
    ASSERT_EQ(jam.Headers.size(), 2u);
    EXPECT_EQ(jam.Headers[1].TextureID, 12);
    EXPECT_EQ(d.header, c.deleted);
    EXPECT_EQ((std::vector<int>{d.pixels.left, d.pixels.top, d.pixels.pixels.width(), d.pixels.pixels.height()}),
              (std::vector<int>{c.left, c.top, c.width, c.height}));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < kCanvasWidth; ++x) {
        // Every pixel in the clipped rectangle takes the fill colour, even where the first texture
        // overlaps it, and every other pixel keeps its colour.
        const bool filled = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
        ASSERT_EQ(jam.Canvas->pixel(x, y), filled ? 0x68B8C8 : canvasBefore.pixel(x, y)) << x << "," << y;
      }

    restoreTexture(jam, d);
    EXPECT_EQ(jam.encodeFile(), before);
  }
}

// An empty table, an index equal to the count and a negative index each throw std::out_of_range,
// and a refused delete leaves the count alone.
TEST_F(DocumentEditsTest, DeleteRefusesAnIndexOutsideTheTable) {
  make(8, {});
  EXPECT_THROW(deleteTexture(jam, 0), std::out_of_range);
  make(8, {texture(0, 0, 4, 4, 1)});
  EXPECT_THROW(deleteTexture(jam, 1), std::out_of_range);
  EXPECT_THROW(deleteTexture(jam, -1), std::out_of_range);
  EXPECT_EQ(jam.TextureCount, 1);
}

TEST_F(DocumentEditsTest, AppendStopsAtTheLargestCount) {
  make(4, {texture(0, 0, 4, 4, 1)});
  const THWJAM_HEADER added = texture(1, 1, 2, 2, 7);
  appendTexture(jam, added);
  EXPECT_EQ(jam.TextureCount, 2);
  // removeLastTexture undoes an append and hands back the header it took off.
  EXPECT_EQ(removeLastTexture(jam), added);
  EXPECT_EQ(jam.TextureCount, 1);

  // Fills the table to the limit with default headers, so only the count check can stop the next
  // append.
  jam.Headers.resize(kMaxTextureCount);
  jam.TextureCount = kMaxTextureCount;
  try {
    appendTexture(jam, added);
    FAIL() << "appended beyond 32767";
  } catch (const JamRangeError& e) {
    // Compares the message text, not the pointer.
    EXPECT_STREQ(e.what(), kTextureTableFull);
  }
  // A refused append changes neither the count nor the header list.
  EXPECT_EQ(jam.TextureCount, kMaxTextureCount);
  EXPECT_EQ(jam.Headers.size(), static_cast<std::size_t>(kMaxTextureCount));
}

TEST_F(DocumentEditsTest, CanvasGrowsWithTheFillColourShrinksAndComesBack) {
  for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    make(64, {texture(0, 0, 8, 80, 1)}, format);
    const std::vector<std::uint8_t> before = jam.encodeFile();
    const Bitmap canvasBefore = *jam.Canvas;

    // Growing drops no rows. The returned CanvasResize is what restoreCanvasSize uses to undo it.
    CanvasResize grow = resizeCanvas(jam, 128);
    EXPECT_EQ(jam.CanvasHeight, 128);
    EXPECT_EQ(jam.Canvas->height(), 128);
    EXPECT_EQ(grow.droppedRows.pixels.height(), 0);
    for (int y : {0, 63}) EXPECT_EQ(jam.Canvas->pixel(255, y), canvasBefore.pixel(255, y));
    // The fill colour has no low bits that 5-6-5 would drop.
    for (int y : {64, 127})
      for (int x : {0, 255}) EXPECT_EQ(jam.Canvas->pixel(x, y), 0x68B8C8u) << x << "," << y;
    restoreCanvasSize(jam, grow);
    EXPECT_EQ(jam.encodeFile(), before);

    // Shrinking to 0 rows keeps all 64 dropped rows in the CanvasResize, so restoring rebuilds
    // both the canvas and the file bytes.
    CanvasResize shrink = resizeCanvas(jam, 0);
    EXPECT_EQ(jam.CanvasHeight, 0);
    EXPECT_EQ(shrink.droppedRows.pixels.height(), 64);
    EXPECT_EQ(jam.Headers[0].Height, 80);  // headers are not adjusted
    restoreCanvasSize(jam, shrink);
    EXPECT_EQ(jam.encodeFile(), before);
    EXPECT_EQ(*jam.Canvas, canvasBefore);
  }
  // By now the loop has restored a height of 64. A refused resize must leave it at 64.
  EXPECT_THROW(resizeCanvas(jam, 769), std::out_of_range);
  EXPECT_THROW(resizeCanvas(jam, -1), std::out_of_range);
  EXPECT_EQ(jam.CanvasHeight, 64);
}

TEST(HeaderFields, LeftAndTopRewriteTheOffsetFromTheOtherCoordinate) {
  const THWJAM_HEADER h = texture(20, 10, 32, 16, 5);
  // A left above 255 runs on into the next rows: left 44 in row 11.
  EXPECT_EQ(withField(h, HeaderField::Left, 300).Offset, 5720);
  EXPECT_EQ(withField(h, HeaderField::Top, 3).Offset, 3 * 512 + 40);
  EXPECT_EQ(withField(h, HeaderField::Top, 65535).Offset, 65535 * 512 + 40);
  const THWJAM_HEADER id = withField(h, HeaderField::TextureID, 1791);
  EXPECT_EQ(id.TextureID, 1791);
  // Changing one field copies every other header field unchanged.
  EXPECT_EQ(id.Reserved1, h.Reserved1);
  EXPECT_EQ(withField(h, HeaderField::Flags, 0xFFFF).Flags, 0xFFFF);
  EXPECT_EQ(withField(h, HeaderField::Width, 7).Width, 7);
  EXPECT_EQ(withField(h, HeaderField::Height, 9).Height, 9);
  // The expected list is indexed by the enumerator's value, so it follows the order of
  // HeaderField.
  for (HeaderField f : {HeaderField::TextureID, HeaderField::Left, HeaderField::Top, HeaderField::Width,
                        HeaderField::Height, HeaderField::Flags})
    EXPECT_EQ(fieldValue(h, f), (std::vector<int>{5, 20, 10, 32, 16, 0}[static_cast<std::size_t>(f)]));

  THWJAM_HEADER bad = h;
  // An offset of -2 and one past top 65535 are both refused, whether checked directly or by an
  // edit of Left.
  for (const std::int32_t offset : {-2, 65536 * 512}) {
    bad.Offset = offset;
    EXPECT_THROW(checkPositionEditable(bad), JamRangeError) << offset;
    EXPECT_THROW(withField(bad, HeaderField::Left, 1), JamRangeError) << offset;
  }
  // Top 65535 with left 255 is the largest position still accepted.
  bad.Offset = 65535 * 512 + 510;
  EXPECT_NO_THROW(checkPositionEditable(bad));
}

TEST_F(DocumentEditsTest, PixelsAreCopiedClippedAndSetByPosition) {
  make(16, {texture(0, 0, 4, 4, 1)});
  // A rectangle over the right edge keeps the part on the canvas.
  const CanvasPatch patch = copyPixels(*jam.Canvas, 250, 2, 20, 3);
  EXPECT_EQ((std::vector<int>{patch.left, patch.top, patch.pixels.width(), patch.pixels.height()}),
            (std::vector<int>{250, 2, 6, 3}));
  EXPECT_EQ(patch.pixels.unpack().pixel(5, 2), jam.Canvas->pixel(255, 4));
  // A rectangle wholly off the canvas gives an empty patch rather than throwing.
  EXPECT_EQ(copyPixels(*jam.Canvas, -8, 20, 4, 4).pixels.width(), 0);

  // Positions are y * 256 + x, so 257 is pixel (1, 1).
  setPixels(*jam.Canvas, std::vector<std::int32_t>{0, 257}, 0);
  EXPECT_EQ(jam.Canvas->pixel(0, 0), 0u);
  EXPECT_EQ(jam.Canvas->pixel(1, 1), 0u);
  // 16 * 256 is one past the last pixel of a 16-row canvas.
  EXPECT_THROW(setPixels(*jam.Canvas, std::vector<std::int32_t>{16 * 256}, 0), std::out_of_range);
}

// Finding must leave the bitmap as it was and return the same list the fix itself returns.
// Positions are y * 8 + x on this 8-wide bitmap.
TEST(BlackFixChanges, FoundExactlyAsTheFixMakesThemAndNothingChanged) {
  struct Case {
    const char* name;
    PixelFormat format;
    std::vector<std::pair<Point, Color>> pixels;
    std::vector<std::int32_t> black;
  };
  const Case cases[] = {
      {"24-bit: every colour saved as the word 0", PixelFormat::Rgb24,
       {{{0, 0}, 0x000000}, {{5, 0}, 0x070307}, {{7, 1}, 0x000008}, {{3, 2}, 0x000400}}, {0, 5}},
      {"5-6-5: only the word 0 (a colour that rounds to it counts too)", PixelFormat::Rgb565,
       {{{1, 0}, 0x000000}, {{2, 0}, 0x080808}, {{6, 2}, 0x030303}}, {1, 2 * 8 + 6}},
      {"none", PixelFormat::Rgb24, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap(8, 3, c.format);
    bitmap.fill(0x404040);
    for (const auto& [at, colour] : c.pixels) bitmap.setPixel(at.x, at.y, colour);
    const Bitmap before = bitmap;
    const BlackFixChanges found = findBlackFixChanges(bitmap);
    std::vector<std::int32_t> positions;
    for (const std::int32_t change : found) positions.push_back(blackFixPosition(change));
    EXPECT_EQ(positions, c.black);
    EXPECT_EQ(bitmap, before);
    EXPECT_EQ(fixBlackTransparency(bitmap), found);
  }
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// The words a canvas is saved as (little-endian 5-6-5, row after row).
std::vector<std::uint16_t> savedWords(const Bitmap& canvas) {
  // The copy is converted to 5-6-5 so that its bytes are the words that saving writes, two bytes
  // per pixel with the low byte first.
  Bitmap words = canvas;
  words.setPixelFormat(PixelFormat::Rgb565);
  std::vector<std::uint16_t> out;
  for (int y = 0; y < words.height(); ++y)
    for (int x = 0; x < words.width(); ++x)
      out.push_back(static_cast<std::uint16_t>(words.scanLine(y)[2 * x] | (words.scanLine(y)[2 * x + 1] << 8)));
  return out;
}

// The fix judges what will be saved: every colour whose 5-6-5 word is 0x0000 is black, on a
// 24-bit canvas as on a 5-6-5 one, and its undo gives back the colours it replaced.
TEST(BlackFix, FixesEveryPixelSavedAsTheWordZeroAndUndoesExactly) {
  // fixed gives the answer for a 24-bit canvas. For a 5-6-5 one, the answer comes from the
  // converted colour.
  const struct {
    Color color;
    bool fixed;
  } cases[] = {
      {0x000000, true},  {0x040204, true},  {0x070307, true},  {0x000007, true},   {0x030000, true},
      {0x000008, false}, {0x000400, false}, {0x080000, false}, {0x080808, false},  {0xFFFFFF, false},
  };
  for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    SCOPED_TRACE(format == PixelFormat::Rgb24 ? "24-bit canvas" : "5-6-5 canvas");
    Bitmap canvas(kCanvasWidth, 3, PixelFormat::Rgb24);
    canvas.fill(0x808080);
    // Case i goes to column 17 * i and row i mod 3, so the ten cases never share a pixel.
    for (std::size_t i = 0; i < std::size(cases); ++i)
      canvas.setPixel(static_cast<int>(17 * i % kCanvasWidth), static_cast<int>(i % 3), cases[i].color);
    // The canvas is drawn in 24 bits and then converted, so a 5-6-5 canvas holds the rounded
    // colours.
    canvas.setPixelFormat(format);
    const Bitmap before = canvas;

    const BlackFixChanges changes = fixBlackTransparency(canvas);
    std::size_t expected = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(::testing::Message() << std::hex << cases[i].color);
      const int x = static_cast<int>(17 * i % kCanvasWidth), y = static_cast<int>(i % 3);
      const bool black = format == PixelFormat::Rgb565 ? ColorTo565(cases[i].color) == 0 : cases[i].fixed;
      EXPECT_EQ(canvas.pixel(x, y), black ? kFixedBlackPixel : before.pixel(x, y));
      expected += black;
    }
    EXPECT_EQ(changes.size(), expected);
    const std::vector<std::uint16_t> words = savedWords(canvas);
    // After the fix, no pixel saves as the word 0.
    EXPECT_EQ(std::count(words.begin(), words.end(), 0), 0);
    const std::vector<std::uint16_t> wordsBefore = savedWords(before);
    // Each fixed pixel must save as the word 0x0841, so that count rises by exactly the number
    // fixed.
    EXPECT_EQ(std::count(words.begin(), words.end(), 0x0841),
              std::count(wordsBefore.begin(), wordsBefore.end(), 0x0841) + static_cast<std::ptrdiff_t>(expected));

    const Bitmap fixed = canvas;
    // Reverting restores the replaced colours, and reapplying gives the fixed canvas again.
    revertBlackFix(canvas, changes);
    EXPECT_EQ(canvas, before);
    reapplyBlackFix(canvas, changes);
    EXPECT_EQ(canvas, fixed);
    // A second fix finds nothing, so running the fix twice changes nothing more.
    EXPECT_TRUE(fixBlackTransparency(canvas).empty());
  }
}

TEST(BlackFix, KeepsEveryPositionAndColourOfTheTallestCanvas) {
  // The last pixel of a 256 x 32,767 canvas, in the darkest colour of each channel.
  Bitmap canvas(kCanvasWidth, 32767, PixelFormat::Rgb24);
  canvas.fill(0xFFFFFF);
  canvas.setPixel(255, 32766, 0x070307);
  canvas.setPixel(0, 0, 0x000000);
  const BlackFixChanges changes = fixBlackTransparency(canvas);
  // The changes come in position order: pixel (0, 0) first, then the last pixel.
  ASSERT_EQ(changes.size(), 2u);
  // The change must keep a position as large as 256 * 32767 - 1 and its original colour together.
  EXPECT_EQ(blackFixPosition(changes[1]), 256 * 32767 - 1);
  EXPECT_EQ(blackFixOriginal(changes[1]), 0x070307u);
  revertBlackFix(canvas, changes);
  EXPECT_EQ(canvas.pixel(255, 32766), 0x070307u);
  EXPECT_EQ(canvas.pixel(0, 0), 0u);
}

}  // namespace
}  // namespace quarvel
