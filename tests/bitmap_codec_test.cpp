// Our bitmap file reader and writer: every kind of file the reader takes (checked against the
// picture each holds and against Qt's reader), the writer's files read back by both readers,
// every refusal of a hostile file with its message, and copying between bitmaps.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jam_test_files.h"
#include "picture_checks.h"
#include "image/bitmap_file.h"
#include "image/bmp_codec.h"
#include "platform/file_io.h"
#include "tools/sample_bitmaps.h"

namespace quarvel {
namespace {

using samples::BmpFile;
using testing::Bytes;
using testing::firstDifference;
using testing::qtPixel;
using testing::testPicture;

QImage qtRead(const Bytes& bytes) { return testing::qtRead(bytes, "bmp"); }

// A palette file: size, bits per pixel, compression (0 none, 1 RLE8, 2 RLE4), palette and the
// pixel data as stored.
BmpFile paletteFile(int width, int height, int bits, std::uint32_t compression, std::vector<Color> palette,
                    Bytes data) {
  BmpFile f;
  f.width = width;
  f.height = height;
  f.bitCount = static_cast<std::uint16_t>(bits);
  f.compression = compression;
  f.palette = std::move(palette);
  f.pixelData = std::move(data);
  return f;
}

// Runs the reader and returns the message of its BitmapFileError, or "(read)" when it accepts the
// bytes. Any other exception escapes and fails the calling test, so a hostile file must be refused
// with this error type and not with some other one.
std::string refusal(const Bytes& bytes, std::size_t maxPixels = kMaxBitmapPixels) {
  try {
    decodeBmp(bytes, maxPixels);
  } catch (const BitmapFileError& e) {
    return e.what();
  }
  return "(read)";
}

// Each sample is checked twice: once against the picture it was built from, and once against Qt's
// reader where Qt can read that kind of file.
TEST(BmpReader, ReadsEveryKindOfFileToThePictureItHolds) {
  // Where Qt reads a file, it must see the same colours. Qt reads no 52- or 56-byte header, and
  // turns channels wider than 8 bits into 0. Its bitmap reader shifts narrow channels up rather
  // than repeating their bits, so there it sees our colours without the repeated low bits.
  const std::vector<std::string> qtDoesNotRead = {"16-bit 5-5-5 bit fields 56-byte header",
                                                  "16-bit 4-4-4 bit fields 52-byte header"};
  const std::string qtMisreads = "32-bit 10-10-10 bit fields V5 header";
  const std::map<std::string, Color> qtShiftsUp = {{"16-bit 5-5-5", 0xF8F8F8},
                                                   {"16-bit 4-4-4 bit fields V4 header", 0xF0F0F0}};
  // Every variant must decode with the size, file format and in-memory format of its sample; only
  // 5-6-5 files stay 5-6-5 and all others become 24-bit.
  for (const samples::BmpVariant& v : samples::bmpVariants()) {
    SCOPED_TRACE(v.name);
    const LoadedBitmap loaded = decodeBmp(v.bytes);
    EXPECT_EQ(loaded.info.width, v.picture.width());
    EXPECT_EQ(loaded.info.height, v.picture.height());
    EXPECT_EQ(loaded.info.format, v.format);
    EXPECT_EQ(loaded.bitmap.pixelFormat(), v.format == FilePixelFormat::Rgb565 ? PixelFormat::Rgb565 : PixelFormat::Rgb24);
    EXPECT_EQ(firstDifference(loaded.bitmap, [&](int x, int y) { return v.picture.pixel(x, y); }), "");

    const QImage qt = qtRead(v.bytes);
    // Compared in both directions: Qt must fail on exactly the listed variants and read every
    // other one, so a change in Qt's coverage also shows here.
    const bool listed = std::find(qtDoesNotRead.begin(), qtDoesNotRead.end(), v.name) != qtDoesNotRead.end();
    EXPECT_EQ(qt.isNull(), listed);
    // The misread variant still has to load in Qt; only its colours are not compared.
    if (!qt.isNull() && v.name != qtMisreads) {
      const auto shifted = qtShiftsUp.find(v.name);
      // The mask keeps the bits Qt keeps. For a 5-5-5 white, we read 0xFFFFFF, and masking with
      // 0xF8F8F8 gives the 0xF8F8F8 that Qt's shifting produces.
      const Color kept = shifted == qtShiftsUp.end() ? 0xFFFFFF : shifted->second;
      // Masks a copy, so the bitmap already checked against the sample is left as it was.
      Bitmap seenByQt = loaded.bitmap;
      for (int y = 0; y < seenByQt.height(); ++y)
        for (int x = 0; x < seenByQt.width(); ++x) seenByQt.setPixel(x, y, seenByQt.pixel(x, y) & kept);
      EXPECT_EQ(firstDifference(seenByQt, [&](int x, int y) { return qtPixel(qt, x, y); }), "");
    }
  }
}

TEST(BmpReader, TellsTheEncodingForPeople) {
  const struct {
    const char* variant;
    int bits;
    const char* encoding;
  } cases[] = {
      {"4-bit RLE4", 4, "4-bit palette, RLE4"},
      {"8-bit palette", 8, "8-bit palette"},
      {"16-bit 5-5-5", 16, "16-bit 5-5-5"},
      {"16-bit 5-6-5", 16, "16-bit 5-6-5"},
      {"16-bit 5-6-5 blue high", 16, "16-bit bit fields (red 0x1F, green 0x7E0, blue 0xF800)"},
      {"24-bit", 24, "24-bit"},
      {"32-bit", 32, "32-bit"},
  };
  const auto variants = samples::bmpVariants();
  for (const auto& c : cases) {
    // ASSERT ends the test if a listed variant name no longer exists among the samples, instead of
    // dereferencing the end iterator.
    const auto v = std::find_if(variants.begin(), variants.end(), [&](const auto& each) { return each.name == c.variant; });
    ASSERT_NE(v, variants.end()) << c.variant;
    const BitmapFileInfo info = decodeBmp(v->bytes).info;
    EXPECT_EQ(info.bitsPerPixel, c.bits) << c.variant;
    EXPECT_EQ(info.encoding, c.encoding) << c.variant;
  }
}

TEST(BmpReader, FollowsEveryRleCode) {
  // 6 x 3 pixels, palette 0 = red, 1 = green, 2 = blue. Pixels that the stream skips (by a
  // delta or by ending a row early) are black.
  const Color R = 0x0000FF, G = 0x00FF00, B = 0xFF0000, K = 0;
  const struct {
    const char* name;
    int bits;
    Bytes stream;
    std::vector<Color> picture;  // rows top to bottom
  } cases[] = {
      {"RLE8: run, absolute run with padding, delta, early end of line",
       8,
       {2, 1, 0, 3, 0, 2, 1, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 1},
       // bottom row: G G R B G K; delta (1, 1) from x = 5 leaves row 1 at x = 6, then ends it
       {K, K, K, K, K, K,  //
        K, K, K, K, K, K,  //
        G, G, R, B, G, K}},
      {"RLE8: delta within a row, then the end of the bitmap",
       8,
       {1, 2, 0, 2, 3, 0, 1, 1, 0, 1},
       {K, K, K, K, K, K, K, K, K, K, K, K, B, K, K, K, G, K}},
      {"RLE4: encoded pairs alternate, odd absolute run",
       4,
       {5, 0x12, 0, 0, 0, 3, 0x01, 0x20, 0, 1},
       {K, K, K, K, K, K, R, G, B, K, K, K, G, B, G, B, G, K}},
      {"top-down RLE8", 8, {6, 2, 0, 0, 0, 1}, {B, B, B, B, B, B, K, K, K, K, K, K, K, K, K, K, K, K}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A negative height makes the file store its rows top-down, and the expected pictures are
    // always listed top row first.
    const bool topDown = std::string(c.name).starts_with("top-down");
    // Compression 1 is RLE8 and 2 is RLE4, matching the bit count of each case.
    const BmpFile file = paletteFile(6, topDown ? -3 : 3, c.bits, c.bits == 8 ? 1 : 2, {R, G, B}, c.stream);
    const Bitmap b = decodeBmp(samples::bmpBytes(file)).bitmap;
    ASSERT_EQ(b.width(), 6);
    ASSERT_EQ(b.height(), 3);
    // The picture index y * 6 + x follows the top-to-bottom order of the expected rows, whatever
    // order the file stores them in.
    EXPECT_EQ(firstDifference(b, [&](int x, int y) { return c.picture[static_cast<std::size_t>(y * 6 + x)]; }), "");
  }
}

// A channel narrower than 8 bits is widened by repeating its bits, so full scale reads as 255,
// zero as 0, and the steps between spread evenly over the whole range.
TEST(BmpReader, NarrowChannelsWidenByRepeatingTheirBits) {
  const struct {
    const char* name;
    std::uint16_t bitCount;
    std::array<std::uint32_t, 3> masks;  // red, green, blue
    std::uint32_t pixel;
    Color color;
  } cases[] = {
      {"5-5-5 white", 16, {0x7C00, 0x03E0, 0x001F}, 0x7FFF, 0xFFFFFF},
      {"5-5-5 black", 16, {0x7C00, 0x03E0, 0x001F}, 0x0000, 0x000000},
      {"5-5-5 steps", 16, {0x7C00, 0x03E0, 0x001F}, (0x10 << 10) | (0x01 << 5) | 0x1E, 0xF70884},
      {"4-4-4-4 white", 16, {0x0F00, 0x00F0, 0x000F}, 0xFFFF, 0xFFFFFF},
      {"4-4-4 steps", 16, {0x0F00, 0x00F0, 0x000F}, 0x0F81, 0x1188FF},
      {"2-2-2", 16, {0x0030, 0x000C, 0x0003}, 0x0036, 0xAA55FF},
      {"1-bit channels", 16, {0x4, 0x2, 0x1}, 0x5, 0xFF00FF},
      {"7-bit green", 16, {0xF800, 0x07F0, 0x000F}, 0x0410, 0x008300},
      {"10-10-10 keeps the top bits", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FFFFFFF, 0xFFFFFF},
      {"8-8-8 unchanged", 32, {0xFF0000, 0xFF00, 0xFF}, 0x123456, 0x563412},
  };
  // Worked case "5-5-5 steps": red 0x10 (10000) widens to 10000100 = 0x84, green 0x01 widens to
  // 0x08, blue 0x1E (11110) widens to 11110111 = 0xF7. Color keeps red in the low byte, so the
  // result is 0xF70884.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFile f;
    f.width = 1;
    f.height = 1;
    f.bitCount = c.bitCount;
    // Compression 3 is bit fields, and masksAfterHeader places the three masks straight after the
    // 40-byte header.
    f.compression = 3;
    f.masks = c.masks;
    f.masksAfterHeader = true;
    // The pixel is stored little-endian in four bytes. A 16-bit file uses the first two, and the
    // other two pad its single row to four bytes.
    f.pixelData = {static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8),
                   static_cast<std::uint8_t>(c.pixel >> 16), static_cast<std::uint8_t>(c.pixel >> 24)};
    const LoadedBitmap loaded = decodeBmp(samples::bmpBytes(f));
    EXPECT_EQ(loaded.bitmap.pixel(0, 0), c.color) << std::hex << loaded.bitmap.pixel(0, 0);
  }
}

TEST(BmpReader, ShortPaletteAndIndicesBeyondItReadBlack) {
  // The palette has two entries. Index 2 lies just past it and 255 lies far past it, and both must
  // read as black instead of reading beyond the table.
  const BmpFile f = paletteFile(4, 1, 8, 0, {0x123456, 0xABCDEF}, {1, 0, 2, 255});
  const Bitmap b = decodeBmp(samples::bmpBytes(f)).bitmap;
  EXPECT_EQ(b.pixel(0, 0), 0xABCDEFu);
  EXPECT_EQ(b.pixel(1, 0), 0x123456u);
  EXPECT_EQ(b.pixel(2, 0), 0u);
  EXPECT_EQ(b.pixel(3, 0), 0u);
}

TEST(BmpReader, RefusesHostileFilesWithAMessage) {
  // A valid 4 x 2 24-bit file to damage, and an 8-bit RLE one.
  BmpFile plain;
  plain.width = 4;
  plain.height = 2;
  // A 24-bit row of 4 pixels is 12 bytes, already a multiple of 4, so two rows need 24 bytes.
  plain.pixelData = Bytes(24, 0x40);
  // RLE8 stream: a run of 4 pixels of index 1, end of line, a run of 4 of index 0, end of bitmap.
  const BmpFile rle = paletteFile(4, 2, 8, 1, {0, 0xFFFFFF}, {4, 1, 0, 0, 4, 0, 0, 1});
  // Both originals must be read, so each refusal below comes from its single change alone.
  ASSERT_EQ(refusal(samples::bmpBytes(plain)), "(read)");
  ASSERT_EQ(refusal(samples::bmpBytes(rle)), "(read)");

  // Takes the file by value, so every case damages its own copy and plain and rle stay valid.
  auto with = [](BmpFile f, const std::function<void(BmpFile&)>& change) {
    change(f);
    return samples::bmpBytes(f);
  };
  auto cut = [](Bytes b, std::size_t size) {
    b.resize(size);
    return b;
  };
  // Builds a bit-field file from plain. Sixteen zero bytes cover two rows of up to 32 bits × 4
  // pixels, so only the masks can cause the refusal.
  auto masks = [&](std::array<std::uint32_t, 3> m, std::uint16_t bits = 16) {
    return with(plain, [&](BmpFile& f) {
      f.bitCount = bits;
      f.compression = 3;
      f.masks = m;
      f.masksAfterHeader = true;
      f.pixelData = Bytes(16, 0);
    });
  };
  auto rleStream = [&](Bytes stream) { return with(rle, [&](BmpFile& f) { f.pixelData = stream; }); };
  const std::string badMasks = "Invalid colour masks (red ";

  // Worked numbers: the header cut at 30 bytes stops inside the 40-byte info header, which runs
  // from byte 14 to byte 54. For "RLE claims a huge picture", 8193 × 8192 = 67117056, which is
  // 8192 more than the default limit of 67108864, and the negative height is reported as its size.
  // A cut at 54 + 5 ends 5 bytes into the 8-byte two-colour palette. A cut at 60 ends 6 bytes into
  // the masks. "Delta past the row" moves 5 right in a row 4 wide, and "delta below" moves 3 down
  // in a picture 2 rows high.
  const struct {
    const char* name;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"empty file", {}, "The file is too short for a bitmap."},
      {"signature only", {'B', 'M'}, "The file is too short for a bitmap."},
      {"not a bitmap", Bytes(64, 'P'), "This is not a Windows bitmap file."},
      {"OS/2 2.x header", with(plain, [](BmpFile& f) { f.headerSize = 64; }), "Unsupported bitmap header (64 bytes)."},
      {"header cut", cut(samples::bmpBytes(plain), 30), "The file ends inside the bitmap header."},
      {"zero width", with(plain, [](BmpFile& f) { f.width = 0; }), "Invalid bitmap width (0)."},
      {"negative width", with(plain, [](BmpFile& f) { f.width = -4; }), "Invalid bitmap width (-4)."},
      {"INT_MIN height", with(plain, [](BmpFile& f) { f.height = INT32_MIN; }),
       "Invalid bitmap height (-2147483648)."},
      {"product overflows 32 bits", with(plain, [](BmpFile& f) { f.width = f.height = INT32_MAX; }),
       "The bitmap is too large (2147483647 x 2147483647 pixels; at most 67108864 are read)."},
      {"RLE claims a huge picture", with(rle, [](BmpFile& f) { f.width = 8193, f.height = -8192; }),
       "The bitmap is too large (8193 x 8192 pixels; at most 67108864 are read)."},
      {"bit count 2", with(plain, [](BmpFile& f) { f.bitCount = 2; }), "Unsupported number of bits per pixel (2)."},
      {"JPEG", with(plain, [](BmpFile& f) { f.compression = 4; }), "JPEG-compressed bitmaps are not supported."},
      {"PNG", with(plain, [](BmpFile& f) { f.compression = 5; }), "PNG-compressed bitmaps are not supported."},
      {"unknown compression", with(plain, [](BmpFile& f) { f.compression = 6; }),
       "Unsupported bitmap compression (6)."},
      {"RLE8 at 4 bits", with(rle, [](BmpFile& f) { f.bitCount = 4; }),
       "The compression (RLE8) does not fit 4 bits per pixel."},
      {"bit fields at 24 bits", with(plain, [](BmpFile& f) { f.compression = 3; }),
       "The compression (bit fields) does not fit 24 bits per pixel."},
      {"pixel offset past the end", cut(with(plain, [](BmpFile& f) { f.pixelOffset = 4000; }), 54),
       "The pixel data offset (4000) lies outside the file."},
      {"pixel data one byte short", cut(samples::bmpBytes(plain), 54 + 23), "The file ends inside the pixel data."},
      {"palette past the end", cut(samples::bmpBytes(rle), 54 + 5), "The colour table runs past the end of the file."},
      {"palette claims more than the file holds",
       with(rle, [](BmpFile& f) { f.colorsUsed = 200, f.pixelData.clear(); }),
       "The colour table runs past the end of the file."},
      {"masks cut", cut(masks({0xF800, 0x07E0, 0x001F}), 60), "The file ends inside the colour masks."},
      {"zero mask", masks({0xF800, 0, 0x001F}), badMasks + "0xF800, green 0x0, blue 0x1F)."},
      {"overlapping masks", masks({0xF800, 0x0FE0, 0x001F}), badMasks + "0xF800, green 0xFE0, blue 0x1F)."},
      {"mask with a gap", masks({0xF800, 0x07E0, 0x0015}), badMasks + "0xF800, green 0x7E0, blue 0x15)."},
      {"mask beyond 16 bits", masks({0x1F800, 0x07E0, 0x001F}), badMasks + "0x1F800, green 0x7E0, blue 0x1F)."},
      {"32-bit full mask", masks({0xFFFFFFFF, 0xFF00, 0xFF}, 32), badMasks + "0xFFFFFFFF, green 0xFF00, blue 0xFF)."},
      {"RLE run past the row", rleStream({5, 1, 0, 1}), "An RLE run goes past the end of a row."},
      {"RLE absolute run past the row", rleStream({2, 1, 0, 3, 1, 1, 1, 0, 0, 1}), "An RLE run goes past the end of a row."},
      {"RLE delta past the row", rleStream({0, 2, 5, 0, 0, 1}), "An RLE delta moves outside the picture."},
      {"RLE delta below the picture", rleStream({0, 2, 0, 3, 0, 1}), "An RLE delta moves outside the picture."},
      {"RLE rows past the picture", rleStream({4, 1, 0, 0, 4, 0, 0, 0, 1, 1, 0, 1}),
       "The RLE data goes past the end of the picture."},
      {"RLE stream cut in a code", rleStream({4, 1, 0}), "The file ends inside the RLE data."},
      {"RLE stream cut in an absolute run", rleStream({0, 4, 1, 1}), "The file ends inside the RLE data."},
      {"RLE stream cut in a delta", rleStream({0, 2, 1}), "The file ends inside the RLE data."},
      {"RLE stream ends before the last row", rleStream({4, 1, 0, 0}), "The file ends inside the RLE data."},
  };
  // The name is attached to each failure, because the messages alone repeat across cases.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes), c.message) << c.name;
}

TEST(BmpReader, AnRleStreamWithoutItsEndCodeIsWholeOnceEveryRowIsThere) {
  // Each row ends with an end-of-line code (0, 0), but no end-of-bitmap code (0, 1) follows.
  // Because both rows are complete, the file is accepted, unlike the refused "stream ends before
  // the last row" case, which lacks its second row.
  const BmpFile f = paletteFile(2, 2, 8, 1, {0, 0xFFFFFF}, {2, 1, 0, 0, 2, 1, 0, 0});
  const Bitmap b = decodeBmp(samples::bmpBytes(f)).bitmap;
  EXPECT_EQ(b.pixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(b.pixel(1, 1), 0xFFFFFFu);
}

TEST(BmpReader, PixelLimitIsCheckedBeforeAnythingElse) {
  // A tiny file may claim a picture of a million pixels; with a lower limit it is refused, not
  // allocated. At the limit it is read.
  const Bytes bytes = samples::bmpBytes(paletteFile(1000, 1000, 8, 1, {0}, {0, 1}));
  // 1000 × 1000 = 1000000, one over the limit of 999999. The next line shows that a count equal to
  // the limit is accepted.
  EXPECT_EQ(refusal(bytes, 999'999), "The bitmap is too large (1000 x 1000 pixels; at most 999999 are read).");
  EXPECT_EQ(refusal(bytes, 1'000'000), "(read)");
}

TEST(BmpReader, AllocatesNothingAFileMerelyClaims) {
  // A 60-byte file claiming 8192 x 8192 pixels (192 MiB) without compression is refused in a
  // process that could not even allocate a third of that.
  BmpFile f;
  // Uncompressed, 8192 × 8192 × 3 bytes is 201326592 bytes, 192 MiB, while the file holds only 6
  // bytes of pixel data after its 54 bytes of header.
  f.width = 8192;
  f.height = 8192;
  f.pixelData = Bytes(6, 0);
  const Bytes bytes = samples::bmpBytes(f);
  // Getting the "ends inside the pixel data" message under the memory cap shows the reader
  // compares the stored size with the claimed one before it sets aside room for the picture.
  EXPECT_TRUE(testing::runWithLittleMemory([&] { return refusal(bytes) == "The file ends inside the pixel data."; }));
}

// Widths 256 and 13 give rows with and without padding, and 1 × 1 is the smallest picture the
// writer takes.
TEST(BmpWriter, WritesWhatCommonToolsWriteAndBothReadersReadIt) {
  const struct {
    PixelFormat format;
    int width, height;
  } cases[] = {
      {PixelFormat::Rgb24, 256, 48}, {PixelFormat::Rgb24, 13, 5}, {PixelFormat::Rgb565, 256, 48},
      {PixelFormat::Rgb565, 13, 5},  {PixelFormat::Rgb565, 1, 1},
  };
  for (const auto& c : cases) {
    const bool is565 = c.format == PixelFormat::Rgb565;
    SCOPED_TRACE((is565 ? "5-6-5 " : "24-bit ") + std::to_string(c.width) + "x" + std::to_string(c.height));
    const Bitmap picture = testPicture(c.width, c.height, c.format);
    const Bytes file = encodeBmp(picture);

    // Headers: BITMAPINFOHEADER, bottom-up, masks F800/07E0/001F after it for 5-6-5.
    const std::size_t stride = (static_cast<std::size_t>(c.width) * (is565 ? 16 : 24) + 31) / 32 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. A 5-6-5 file adds three 4-byte
    // masks, giving 66.
    const std::size_t offset = is565 ? 66 : 54;
    // Reads a little-endian 32-bit field of the written file.
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
    ASSERT_EQ(file.size(), offset + stride * c.height);
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(10), offset);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), static_cast<std::uint32_t>(c.width));
    // A positive height at byte 22 marks the rows as stored bottom-up.
    EXPECT_EQ(u32(22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(file[28], is565 ? 16 : 24);
    // Compression 3 (bit fields) for 5-6-5, and 0 (none) for 24-bit.
    EXPECT_EQ(u32(30), is565 ? 3u : 0u);
    if (is565) {
      EXPECT_EQ(u32(54), 0xF800u);
      EXPECT_EQ(u32(58), 0x07E0u);
      EXPECT_EQ(u32(62), 0x001Fu);
    }
    // The first stored row is the bottom one, and its padding is zero.
    EXPECT_TRUE(std::equal(file.begin() + offset, file.begin() + offset + picture.bytesPerLine(),
                           picture.scanLine(c.height - 1)));
    // Bytes between the end of the pixels and the stride must be zero, for example the single
    // padding byte of a 13-pixel 24-bit row.
    EXPECT_TRUE(std::all_of(file.begin() + offset + picture.bytesPerLine(), file.begin() + offset + stride,
                            [](std::uint8_t b) { return b == 0; }));

    const LoadedBitmap ours = decodeBmp(file);
    EXPECT_EQ(ours.info.format, is565 ? FilePixelFormat::Rgb565 : FilePixelFormat::Rgb24);
    // The reader returns 5-6-5 files as 5-6-5, so the whole bitmap must match byte for byte and
    // not just in colour.
    EXPECT_EQ(ours.bitmap, picture);  // same format, same bytes

    const QImage qt = qtRead(file);
    ASSERT_EQ(qt.size(), QSize(c.width, c.height));
    EXPECT_EQ(firstDifference(picture, [&](int x, int y) { return qtPixel(qt, x, y); }), "");
  }
}

// The reader must also accept a file of headers only. Zero columns are refused on writing, with
// the message checked below.
TEST(BmpWriter, EmptyPictures) {
  // No rows is a file of headers only, and reads back; no columns cannot be a bitmap file.
  const Bitmap noRows(256, 0, PixelFormat::Rgb565);
  EXPECT_EQ(decodeBmp(encodeBmp(noRows)).bitmap, noRows);
  try {
    encodeBmp(Bitmap(0, 16, PixelFormat::Rgb24));
    FAIL() << "a bitmap without columns was written";
  } catch (const BitmapFileError& e) {
    EXPECT_STREQ(e.what(), "A bitmap file needs at least one column of pixels.");
  }
}

class BitmapFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(BitmapFileTest, NamesTheFileInItsMessages) {
  // Each test gets its own TempDir from the fixture, so the directory listing at the end only sees
  // files this test made.
  const std::string bad = dir / "bad.bmp", big = dir / "big.bmp", missing = dir / "missing.bmp";
  testing::writeBytes(bad, Bytes{'B', 'M', 1, 2, 3});
  // Far more bytes than a picture of at most 16 pixels may hold.
  Bitmap picture(1024, 1024, PixelFormat::Rgb24);
  // With a limit of 16 pixels, the reader refuses this file by its size alone, and the message
  // gives the size it found.
  saveBitmapFile(big, picture);
  const struct {
    std::string path;
    std::size_t maxPixels;
    std::string message;
  } cases[] = {
      {bad, kMaxBitmapPixels, "Cannot read bitmap \"" + bad + "\". The file is too short for a bitmap."},
      {big, 16, "Cannot read bitmap \"" + big + "\". The file is larger than any picture it may hold (1048640 bytes)."},
  };
  for (const auto& c : cases) {
    try {
      loadBitmapFile(c.path, c.maxPixels);
      ADD_FAILURE() << c.path << " was read";
    } catch (const BitmapFileError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // A file that does not exist is reported as a FileError, not as a BitmapFileError.
  EXPECT_THROW(loadBitmapFile(missing), FileError);
  // With the default limit, the same file reads back whole, and the bytes on disk are exactly what
  // encodeBmp produces.
  EXPECT_EQ(loadBitmapFile(big).bitmap, picture);
  EXPECT_EQ(testing::readBytes(big), encodeBmp(picture));

  try {
    saveBitmapFile(dir / "empty.bmp", Bitmap(0, 1, PixelFormat::Rgb24));
    ADD_FAILURE() << "an empty bitmap was written";
  } catch (const BitmapFileError& e) {
    EXPECT_EQ(e.what(), "Cannot write bitmap \"" + dir / "empty.bmp" + "\". A bitmap file needs at least one column of pixels.");
  }
  // Neither the refused save nor the missing file left a file behind, so only the two files
  // written above are listed.
  EXPECT_EQ(testing::listDir(dir.path()), (std::vector<std::string>{"bad.bmp", "big.bmp"}));
}

TEST(BitmapCopy, ClipsToBothPicturesAndConvertsColours) {
  // Source 4 x 3, every pixel its own colour; destination 5 x 4 filled with grey.
  Bitmap src(4, 3, PixelFormat::Rgb24);
  // Colours run from 0x101010 up to 0xC0C0C0. Masking with 0xF8FCF8 keeps only the bits a 5-6-5
  // pixel holds, so a 5-6-5 destination stores each colour exactly, and the expected value needs
  // no conversion.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.setPixel(x, y, static_cast<Color>(0x101010 * (y * 4 + x + 1)) & 0xF8FCF8);
  // 0x808080 also survives 5-6-5 unchanged, so untouched destination pixels compare exactly in
  // both formats.
  const Color grey = 0x808080;
  const struct {
    const char* name;
    int sx, sy, w, h, dx, dy;
  } cases[] = {
      {"inside", 1, 1, 2, 2, 2, 1},
      {"past the destination's right and bottom", 0, 0, 4, 3, 3, 2},
      {"from left of and above the source", -2, -1, 4, 3, 0, 0},
      {"to left of and above the destination", 0, 0, 4, 3, -1, -2},
      {"nothing overlaps", 0, 0, 4, 3, 9, 9},
      {"far off, no overflow", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (format == PixelFormat::Rgb565 ? " into 5-6-5" : " into 24-bit"));
      Bitmap dst(5, 4, format);
      dst.fill(grey);
      // The rectangle (w, h) starting at (sx, sy) in the source is placed at (dx, dy), and only
      // pixels inside both pictures may change.
      copyRect(src, c.sx, c.sy, c.w, c.h, dst, c.dx, c.dy);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
          // Maps a destination pixel back into the source in long long, so the INT_MIN and INT_MAX
          // case cannot overflow in the test's own arithmetic.
          const long long fx = static_cast<long long>(x) - c.dx + c.sx, fy = static_cast<long long>(y) - c.dy + c.sy;
          const bool inRect = x - static_cast<long long>(c.dx) >= 0 && x - static_cast<long long>(c.dx) < c.w &&
                              y - static_cast<long long>(c.dy) >= 0 && y - static_cast<long long>(c.dy) < c.h;
          // A destination pixel must take the source colour only when it lies inside the copied
          // rectangle and its source pixel lies inside the 4 × 3 source; every other pixel stays
          // grey.
          const bool inSource = fx >= 0 && fx < 4 && fy >= 0 && fy < 3;
          const Color expected = inRect && inSource ? src.pixel(static_cast<int>(fx), static_cast<int>(fy)) : grey;
          EXPECT_EQ(dst.pixel(x, y), expected) << x << "," << y;
        }
    }
  }
  // 5-6-5 to 24-bit gives the colours of the words.
  Bitmap words(1, 1, PixelFormat::Rgb565);
  // The little-endian word 0x0841 holds red 1, green 2 and blue 1.
  words.scanLine(0)[0] = 0x41;
  words.scanLine(0)[1] = 0x08;
  Bitmap out(1, 1, PixelFormat::Rgb24);
  copyRect(words, 0, 0, 1, 1, out, 0, 0);
  // Widening by bit repetition gives red 00001 → 0x08, green 000010 → 0x08 and blue 00001 → 0x08,
  // so the result is 0x080808.
  EXPECT_EQ(out.pixel(0, 0), 0x080808u);
}

}  // namespace
}  // namespace quarvel
