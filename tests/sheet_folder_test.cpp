// Sheets taken apart into folders of pictures and put together again: kept positions rebuild
// the same bytes, an edited picture changes only its texture, repacking moves pixels with
// their textures, a folder of bare pictures becomes a sheet, and every refusal names its file
// (and in sheet.json its line and field).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/document_edits.h"
#include "jam/sheet_folder.h"
#include "jam/texture_packer.h"
#include "jam_test_files.h"
#include "image/bitmap_file.h"
#include "platform/file_io.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using testing::Bytes;

// The example sheet with the awkward cases a real one may hold: an offset between two pixels,
// one off the left edge, a texture reaching past the bottom, two sharing one rectangle, an
// overlap, and one without an area.
void makeAwkward(THWJAM& jam) {
  samples::makeExample(jam);
  // The arguments are left, top, width, height, id and flags, as the call below shows by passing
  // an existing texture's left(), top(), Width and Height. The tests expect this texture at index
  // 7, so the example holds seven textures.
  THWJAM_HEADER odd = samples::header(10, 5, 20, 12, 300, 0x0001);
  // After this, the offset no longer equals the one the header was built with for left 10 and top
  // 5.
  odd.Offset += 1;
  THWJAM_HEADER negative = samples::header(0, 3, 8, 8, 301, 0);
  negative.Offset = -6;
  jam.Headers.push_back(odd);
  jam.Headers.push_back(negative);
  // On the example's 128-row canvas, this texture covers rows 120 to 139, which is 12 rows past
  // the bottom.
  jam.Headers.push_back(samples::header(200, 120, 40, 20, 302, 0x1008));
  jam.Headers.push_back(samples::header(jam.Headers[0].left(), jam.Headers[0].top(), jam.Headers[0].Width,
                                        jam.Headers[0].Height, 303, 0x8000));
  jam.Headers.push_back(samples::header(5, 5, 30, 30, 304, 0x1000));
  jam.Headers.push_back(samples::header(7, 9, 0, 16, 305, 0));
  // Gives the area-less texture an extra byte that has no picture to travel with, so the
  // byte-for-byte rebuild also tests that sheet.json keeps it.
  jam.Headers.back().Reserved2[0] = 0xAB;
  // Set after all the pushes, so the count matches the 13 headers.
  jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size());
}

// No textures on a canvas of 32 rows.
void makeNoTextures(THWJAM& jam) { samples::makeEmpty(jam, 0, 32); }

// A 16 x 4 texture on a canvas with no rows, so none of its pixels lie on the canvas.
void makeNoRows(THWJAM& jam) {
  samples::makeEmpty(jam, 0, 0);
  jam.Headers.push_back(samples::header(0, 0, 16, 4, 9, 0x1000));
  jam.TextureCount = 1;
}

// The document as a saved file loads it: canvas colours are those of its words.
void reload(THWJAM& jam) {
  // Every test reloads before unpacking, so it compares against the sheet a saved file gives,
  // which is what packing rebuilds.
  const Bytes bytes = jam.encodeFile();
  ASSERT_TRUE(jam.LoadFromBytes(bytes));
}

class SheetFolderTest : public ::testing::Test {
 protected:
  std::string folder() const { return dir / "sheet"; }
  std::string path(const std::string& name) const { return folder() + "/" + name; }

  // Packs the folder; the error's file and reason when it is refused.
  std::string refusal(const PackOptions& options = {}) {
    samples::CollectingReporter r;
    THWJAM out(r);
    try {
      packSheet(out, folder(), options);
    } catch (const SheetError& e) {
      return e.file() + " | " + e.reason();
    }
    return "(packed)";
  }

  // Draws a diagonal in another colour over the fill, so a picture that lands flipped or shifted
  // gives different pixels.
  void writePicture(const std::string& name, int width, int height, Color color) {
    std::filesystem::create_directories(folder());
    Bitmap b(width, height, PixelFormat::Rgb24);
    b.fill(color);
    for (int x = 0; x < std::min(width, height); ++x) b.setPixel(x, x, 0xF8FCF8);
    saveBitmapFile(path(name), b);
  }

  // reporter is declared before jam and packed, so it is built before the two documents that are
  // given it.
  testing::TempDir dir;
  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
  THWJAM packed{reporter};
};

// Positions are kept because sheet.json describes the sheet (described true, packed false). The
// result must match the original's encoded bytes, and the reporter must stay silent both while
// loading and while packing.
TEST_F(SheetFolderTest, KeptPositionsRebuildTheSameBytes) {
  const struct {
    const char* name;
    void (*make)(THWJAM&);
  } cases[] = {{"example", samples::makeExample}, {"awkward", makeAwkward}, {"no textures", makeNoTextures},
               {"no rows", makeNoRows}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    samples::CollectingReporter r;
    THWJAM original(r), rebuilt(r);
    c.make(original);
    reload(original);
    const std::string into = dir / c.name;
    unpackSheet(original, into);
    const PackSummary summary = packSheet(rebuilt, into);
    EXPECT_TRUE(summary.described);
    EXPECT_FALSE(summary.packed);
    EXPECT_EQ(rebuilt.encodeFile(), original.encodeFile());
    EXPECT_TRUE(r.messages.empty());
  }
}

TEST_F(SheetFolderTest, UnpackWritesNamedPicturesAndTheUncoveredCanvas) {
  makeAwkward(jam);
  reload(jam);
  unpackSheet(jam, folder());
  const THWJAM_HEADER& t0 = jam.Headers[0];
  // The picture file holds exactly the texture's cut from the canvas.
  EXPECT_EQ(loadBitmapFile(path(texturePictureName(0, t0))).bitmap, textureBitmap(*jam.Canvas, t0));
  EXPECT_EQ(texturePictureName(7, jam.Headers[7]), "0007-id300.png");
  // The last texture has width 0, so unpacking writes no picture for it.
  EXPECT_FALSE(std::filesystem::exists(path(texturePictureName(jam.Headers.size() - 1, jam.Headers.back()))));
  // The texture past the bottom: black below the canvas.
  const Bitmap past = loadBitmapFile(path(texturePictureName(9, jam.Headers[9]))).bitmap;
  // Row 19 of this 20-row picture would be canvas row 139, beyond the 128 rows, so it is black.
  EXPECT_EQ(past.pixel(0, 19), 0u);
  EXPECT_EQ(past.pixel(0, 0), jam.Canvas->pixel(200, 120));
  // canvas.png: the free-area colour where a texture lies, the canvas elsewhere.
  const Bitmap canvas = loadBitmapFile(path(kCanvasFileName)).bitmap;
  // Checks every canvas pixel. The overlap and the shared rectangle are covered like any other
  // texture, and a width of 0 covers nothing because x < left + 0 never holds.
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const bool covered = std::any_of(jam.Headers.begin(), jam.Headers.end(), [&](const THWJAM_HEADER& h) {
                             return x >= h.left() && x < h.left() + h.Width && y >= h.top() && y < h.top() + h.Height;
                           });
      ASSERT_EQ(canvas.pixel(x, y), covered ? kFreeAreaColor : jam.Canvas->pixel(x, y)) << x << "," << y;
    }
}

TEST_F(SheetFolderTest, AnEditedPictureChangesExactlyItsTexture) {
  samples::makeExample(jam);
  reload(jam);
  unpackSheet(jam, folder());
  const std::size_t edited = 2;
  const THWJAM_HEADER& t = jam.Headers[edited];
  Bitmap picture = loadBitmapFile(path(texturePictureName(edited, t))).bitmap;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, Word565ToColor(static_cast<std::uint16_t>(x * 131 + y * 7)));
  saveBitmapFile(path(texturePictureName(edited, t)), picture);

  packSheet(packed, folder());
  Bitmap expected = *jam.Canvas;
  // The expected result is the original canvas with only the edited texture's rectangle replaced.
  copyRect(picture, 0, 0, picture.width(), picture.height(), expected, t.left(), t.top());
  EXPECT_EQ(*packed.Canvas, expected);
  EXPECT_EQ(packed.Headers, jam.Headers);
  // Makes sure the edit really changed the canvas, so the equality above is not trivial.
  EXPECT_NE(*packed.Canvas, *jam.Canvas);
}

TEST_F(SheetFolderTest, RepackMovesEveryPictureWithItsTexture) {
  makeAwkward(jam);
  reload(jam);
  unpackSheet(jam, folder());
  PackOptions repack;
  repack.repack = true;
  const PackSummary summary = packSheet(packed, folder(), repack);
  EXPECT_TRUE(summary.packed);
  // The sheet is cut to the rows the packer used, which can never be fewer than its lower bound.
  EXPECT_EQ(packed.CanvasHeight, summary.rowsUsed);
  EXPECT_GE(summary.rowsUsed, summary.lowerBound);
  ASSERT_EQ(packed.Headers.size(), jam.Headers.size());
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    SCOPED_TRACE(i);
    THWJAM_HEADER was = jam.Headers[i], now = packed.Headers[i];
    // Only textures with an area are placed on the canvas, so only they are checked for bounds and
    // pixels.
    if (was.Width && was.Height) {
      EXPECT_LE(now.left() + now.Width, kCanvasWidth);
      EXPECT_LE(now.top() + now.Height, packed.CanvasHeight);
      EXPECT_EQ(textureBitmap(*packed.Canvas, now), textureBitmap(*jam.Canvas, was));
    }
    // Clearing both offsets leaves every other header field to be compared.
    was.Offset = now.Offset = 0;
    EXPECT_EQ(now, was);  // all but the position kept
  }
  // The two textures that shared a rectangle still do.
  EXPECT_EQ(packed.Headers[10].Offset, packed.Headers[0].Offset);
  // Saved and loaded again, as the game would read it.
  samples::CollectingReporter r;
  THWJAM again(r);
  // Loads the packed sheet as bytes, so a header or canvas that a load would reject fails here.
  ASSERT_TRUE(again.LoadFromBytes(packed.encodeFile()));
  EXPECT_TRUE(r.messages.empty());
}

TEST_F(SheetFolderTest, BarePicturesBecomeTexturesWithIdsFromTheirNames) {
  const struct {
    const char* name;
    int width, height;
    // grass.png and wall.png have no number in their names; they are expected to get 0 and 1 in
    // name order, and no other picture uses either id.
    int id;  // expected
  } pictures[] = {
      {"0003-id7.png", 64, 32, 7}, {"a5b9.png", 16, 16, 9}, {"grass.png", 256, 8, 0},
      {"Tex12.bmp", 40, 70, 12},   {"wall.png", 32, 32, 1}, {"ID1791.PNG", 8, 8, 1791},
  };
  // Each picture gets its own fill colour, so pixels moved to the wrong texture do not match.
  for (const auto& p : pictures) writePicture(p.name, p.width, p.height, 0x183050u + static_cast<Color>(p.id) * 8);
  // Files that are not pictures are skipped; only six headers are expected.
  testing::writeBytes(path("notes.txt"), Bytes{'x'});

  const PackSummary summary = packSheet(packed, folder());
  // Without sheet.json there is nothing describing the sheet.
  EXPECT_FALSE(summary.described);
  EXPECT_EQ(packed.CanvasHeight, summary.rowsUsed);
  // Headers in name order (byte order: digits, capitals, small letters).
  const std::vector<std::string> order{"0003-id7.png", "ID1791.PNG", "Tex12.bmp", "a5b9.png", "grass.png", "wall.png"};
  ASSERT_EQ(packed.Headers.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    const auto& p = *std::find_if(std::begin(pictures), std::end(pictures), [&](const auto& q) { return order[i] == q.name; });
    const THWJAM_HEADER& h = packed.Headers[i];
    EXPECT_EQ(h.TextureID, p.id);
    // Each new texture is the template with only its size, id and position changed.
    THWJAM_HEADER expected = kNewTextureTemplate;
    expected.Width = static_cast<std::uint16_t>(p.width);
    expected.Height = static_cast<std::uint16_t>(p.height);
    expected.TextureID = static_cast<std::uint16_t>(p.id);
    expected.Offset = h.Offset;
    EXPECT_EQ(h, expected);
    EXPECT_EQ(textureBitmap(*packed.Canvas, h), loadBitmapFile(path(p.name)).bitmap);
  }
}

// A number after "id", in any case, wins: "Id3x4.png" gives 3. Otherwise the last run of digits is
// used: "a5b9c.png" gives 9. A name without digits, even "idle.png", gives no id.
TEST_F(SheetFolderTest, IdsFromNames) {
  const struct {
    const char* name;
    std::optional<long long> id;
  } cases[] = {{"0007-id1791.png", 1791}, {"tex12.png", 12}, {"a5b9c.png", 9}, {"Id3x4.png", 3},
               {"grass.png", std::nullopt}, {"idle.png", std::nullopt}, {"12.png", 12}, {"x.99.png", 99}};
  for (const auto& c : cases) EXPECT_EQ(idFromPictureName(c.name), c.id) << c.name;
}

// In the "too many rows" case, the areas sum to 3 × 65536 + 256 × 8 = 198656 pixels, which is 776
// full 256-pixel rows, more than 768. For duplicate ids, the later picture in name order is the
// one named.
TEST_F(SheetFolderTest, RefusalsNameTheirFile) {
  const struct {
    const char* name;
    std::vector<std::tuple<const char*, int, int>> pictures;
    std::string expected;  // "file | reason" up to its first part
  } cases[] = {
      {"too wide", {{"a1.png", 16, 16}, {"wide2.png", 300, 10}}, "wide2.png | The picture is 300 pixels wide; a sheet is 256"},
      {"too high", {{"tall.png", 16, 800}}, "tall.png | The picture is 800 pixels high; a sheet has at most 768 rows"},
      {"too many rows", {{"a1.png", 256, 256}, {"a2.png", 256, 256}, {"a3.png", 256, 256}, {"a4.png", 256, 8}},
       ".png | The pictures do not fit on 768 rows (their area alone fills 776)"},
      {"ID too high", {{"tex2000.png", 8, 8}}, "tex2000.png | The texture ID 2000 in the name is above 1791"},
      {"same ID", {{"a7.png", 8, 8}, {"b7.png", 8, 8}}, "b7.png | The texture ID 7 is also that of a7.png"},
      {"empty folder", {}, "sheet | The folder holds neither sheet.json nor pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so pictures from the previous case cannot add to this
    // one.
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    for (const auto& [name, w, h] : c.pictures) writePicture(name, w, h, 0x102030);
    const std::string got = refusal();
    EXPECT_NE(got.find(c.expected), std::string::npos) << got;
  }
}

TEST_F(SheetFolderTest, KeptSheetRefusesMissingAndMisfitPictures) {
  samples::makeExample(jam);
  reload(jam);
  const std::string first = texturePictureName(0, jam.Headers[0]);
  const struct {
    const char* name;
    void (*damage)(const std::string& folder, const std::string& first);
    std::string expected;
  } cases[] = {
      {"missing picture", [](const std::string& f, const std::string& p) { std::filesystem::remove(f + "/" + p); },
       "Cannot open file"},
      {"picture of another size",
       [](const std::string& f, const std::string& p) { saveBitmapFile(f + "/" + p, Bitmap(3, 2, PixelFormat::Rgb24)); },
       "The picture is 3 x 2 pixels; its texture is"},
      {"canvas of another height",
       [](const std::string& f, const std::string&) { saveBitmapFile(f + "/canvas.png", Bitmap(256, 2, PixelFormat::Rgb24)); },
       "canvas.png | The picture is 256 x 2 pixels; the canvas is 256 x 128"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    // Unpacks again for each case, because the previous case damaged the folder.
    unpackSheet(jam, folder());
    c.damage(folder(), first);
    const std::string got = refusal();
    EXPECT_NE(got.find(c.expected), std::string::npos) << got;
    // A position of 0 means the folder path begins the message.
    EXPECT_EQ(got.find(folder()), 0u) << got;  // the message starts with the file's path
  }
}

// A two-texture sheet.json as unpack writes it, damaged by replacing one piece of text.
TEST_F(SheetFolderTest, DamagedSheetJsonNamesLineAndField) {
  SheetDescription sheet;
  sheet.canvasHeight = 64;
  sheet.textures.push_back({"0000-id5.png", samples::header(0, 0, 16, 8, 5, 0x1000)});
  sheet.textures.push_back({"0001-id6.png", samples::header(16, 0, 24, 8, 6, 0x1000)});
  const std::string good = sheetJson(sheet);
  // Makes sure the undamaged text parses, so each refusal below comes from its damage.
  ASSERT_EQ(parseSheetJson(good, "s.json").textures.size(), 2u);

  const auto lineOf = [](const std::string& text, const std::string& marker, int nth) {
    std::size_t at = std::string::npos;
    for (int i = 0; i <= nth; ++i) at = text.find(marker, at == std::string::npos ? 0 : at + 1);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  const struct {
    const char* name;
    std::string from, to;
    // For example, "bad flags" damages the second "flags" entry, which belongs to texture 1.
    int nth;             // which occurrence of from is replaced (0 = first)
    std::string marker;  // the expected line holds the marker's nth occurrence in the damaged text
    std::string field;   // expected after "s.json:LINE: "
  } cases[] = {
      {"text for a number", "\"width\": 16,", "\"width\": \"16\",", 0, "\"width\": \"16\"",
       "texture 0, \"width\": must be a whole number from 0 to 65535"},
      {"left out of range", "\"left\": 16,", "\"left\": 300,", 0, "\"left\": 300", "texture 1, \"left\": 300 is not from -255 to 255"},
      {"missing field", "      \"id\": 5,\n", "", 0, "{\n      \"file\": \"0000", "texture 0, \"id\": missing"},
      {"same index", "\"index\": 1,", "\"index\": 0,", 0, "\"index\": 0,\n      \"left\": 16", "texture 1, \"index\": texture 0 has this index too"},
      {"bad flags", "\"flags\": \"0x1000\"", "\"flags\": \"lots\"", 1, "\"flags\": \"lots\"",
       "texture 1, \"flags\": must be a number or a hexadecimal text"},
      {"short other bytes", "ffff", "ff", 0, "\"otherBytes\"", "texture 0, \"otherBytes\": must be 40 hexadecimal digits"},
      {"unknown field", "\"height\": 8,", "\"hieght\": 8,", 1, "\"hieght\"", "texture 1, \"hieght\": unknown field"},
      {"negative height", "\"canvasHeight\": 64", "\"canvasHeight\": -1", 0, "\"canvasHeight\"",
       "\"canvasHeight\": -1 is not from 0 to 32767"},
      {"other format", "\"format\": 1", "\"format\": 2", 0, "\"format\"", "\"format\": 2 is not from 1 to 1"},
      {"picture for no area", "\"width\": 24,", "\"width\": 0,", 0, "\"file\": \"0001", "texture 1, \"file\": a texture without an area"},
      {"path as file", "0001-id6.png", "../0001-id6.png", 0, "../0001", "texture 1, \"file\": must be the name of a file in the folder"},
      {"missing comma", "\"top\": 0,", "\"top\": 0", 1, "\"width\": 24", "Not valid JSON: syntax error while parsing object"},
      {"cut off", "}\n  ]\n}\n", "", 0, "\"otherBytes\": \"0000", "Not valid JSON:"},
      {"number too large", "\"width\": 24,", "\"width\": 1e999,", 0, "1e999", "Not valid JSON: number overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = good;
    std::size_t at = std::string::npos;
    for (int i = 0; i <= c.nth; ++i) at = text.find(c.from, at == std::string::npos ? 0 : at + 1);
    ASSERT_NE(at, std::string::npos);
    // Each case replaces a single occurrence, so the rest of the text stays valid and the error
    // comes from that damage alone.
    text.replace(at, c.from.size(), c.to);
    // Text that is cut off is reported at its last line, one more than its newline count; every
    // other case uses the marker's line.
    const int line = c.name == std::string("cut off") ? 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'))
                                                       : lineOf(text, c.marker, 0);
    try {
      parseSheetJson(text, "s.json");
      ADD_FAILURE() << "accepted";
    } catch (const SheetError& e) {
      EXPECT_EQ(e.file(), "s.json:" + std::to_string(line));
      // rfind from position 0 checks that the reason starts with the expected field text.
      EXPECT_EQ(e.reason().rfind(c.field, 0), 0u) << e.reason();
    }
  }
}

}  // namespace
}  // namespace quarvel
