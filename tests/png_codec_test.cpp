// Our PNG reader and writer: every kind of PNG (checked against the picture each holds and
// against Qt's reader), the writer's files read back by both readers, the refusals of hostile
// files with their messages, and the choice between PNG and bitmap by content and by name.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "jam_test_files.h"
#include "picture_checks.h"
#include "image/bitmap_file.h"
#include "image/bmp_codec.h"
#include "platform/file_io.h"
#include "image/png_codec.h"
#include "tools/sample_pngs.h"

namespace quarvel {
namespace {

using samples::PngFile;
using testing::Bytes;
using testing::firstDifference;
using testing::qtPixel;

std::string refusal(const Bytes& bytes, std::size_t maxPixels = kMaxBitmapPixels) {
  try {
    decodePng(bytes, maxPixels);
  } catch (const BitmapFileError& e) {
    return e.what();
  }
  return "(read)";
}

// A 4 x 2 truecolour picture of the given header fields, its samples all 0x40.
PngFile smallFile() {
  PngFile f;
  f.width = 4;
  f.height = 2;
  f.samples.assign(4 * 2 * 3, 0x40);
  return f;
}

// The file's bytes with the four at offset `at` (counted from the end when negative) changed.
Bytes withBytes(Bytes b, std::ptrdiff_t at, std::uint32_t value) {
  const std::size_t where = at < 0 ? b.size() - static_cast<std::size_t>(-at) : static_cast<std::size_t>(at);
  for (int k = 0; k < 4; ++k) b[where + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
  return b;
}

// The signature, an image header of the given fields and the chunks that follow it.
Bytes assemble(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType,
               const std::vector<Bytes>& chunks) {
  Bytes out = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  Bytes header;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
  header.insert(header.end(), {depth, colorType, 0, 0, 0});
  const Bytes ihdr = samples::pngChunk("IHDR", header);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

Bytes zlibOf(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

TEST(PngReader, ReadsEveryKindOfFileToThePictureItHolds) {
  for (const samples::PngVariant& v : samples::pngVariants()) {
    SCOPED_TRACE(v.name);
    const LoadedBitmap loaded = decodePng(v.bytes);
    EXPECT_EQ(loaded.info.width, v.picture.width());
    EXPECT_EQ(loaded.info.height, v.picture.height());
    EXPECT_EQ(loaded.info.format, v.format);
    EXPECT_EQ(loaded.bitmap.pixelFormat(), PixelFormat::Rgb24);
    EXPECT_EQ(firstDifference(loaded.bitmap, [&](int x, int y) { return v.picture.pixel(x, y); }), "");

    const QImage qt = testing::qtRead(v.bytes, "png");
    ASSERT_FALSE(qt.isNull());
    EXPECT_EQ(firstDifference(loaded.bitmap, [&](int x, int y) { return qtPixel(qt, x, y); }), "");
  }
}

TEST(PngReader, TellsTheEncodingForPeople) {
  const struct {
    const char* variant;
    int bits;
    const char* encoding;
  } cases[] = {
      {"truecolour 8-bit", 24, "PNG truecolour, 8 bits per channel"},
      {"truecolour with alpha 16-bit interlaced", 64, "PNG truecolour with alpha, 16 bits per channel, interlaced"},
      {"grey 1-bit", 1, "PNG grey, 1 bit per pixel"},
      {"palette 4-bit interlaced", 4, "PNG palette, 4 bits per pixel, interlaced"},
  };
  for (const auto& c : cases) {
    const BitmapFileInfo info = decodePng(samples::pngVariant(c.variant).bytes).info;
    EXPECT_EQ(info.bitsPerPixel, c.bits) << c.variant;
    EXPECT_EQ(info.encoding, c.encoding) << c.variant;
  }
}

TEST(PngReader, RefusesHostileFilesWithAMessage) {
  const Bytes good = samples::pngBytes(smallFile());
  ASSERT_EQ(refusal(good), "(read)");
  auto with = [](const std::function<void(PngFile&)>& change) {
    PngFile f = smallFile();
    change(f);
    return samples::pngBytes(f);
  };
  auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
  auto flipped = [](Bytes b, std::size_t at) {
    b[at] ^= 0x01;
    return b;
  };
  // Chunks after the header: the image data of smallFile and the end chunk.
  const Bytes idat = samples::pngChunk("IDAT", zlibOf(Bytes{0, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,
                                                           0, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}));
  const Bytes iend = samples::pngChunk("IEND", {});
  ASSERT_EQ(refusal(assemble(4, 2, 8, 2, {idat, iend})), "(read)");
  // 17 MiB of text, compressed to a few kilobytes.
  Bytes bomb = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const Bytes text = zlibOf(Bytes(17 << 20, 'x'));
  bomb.insert(bomb.end(), text.begin(), text.end());

  std::vector<Bytes> texts(1001, samples::pngChunk("tEXt", {'A', 0, 'b'}));
  texts.insert(texts.end(), {idat, iend});
  const std::string limits =
      "The file's extra chunks are more than is read (at most 1000 chunks, 16777216 bytes in one, 33554432 in all).";
  const std::string crc = "The checksum (CRC) of a chunk is wrong: the file is damaged.";
  const std::string ends = "The file ends early.";
  const struct {
    const char* name;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"empty file", {}, ends},
      {"signature only", cut(8), ends},
      {"not a PNG", Bytes(64, 'G'), "This is not a PNG file."},
      {"cut in the header", cut(20), ends},
      {"cut in the image data", cut(good.size() - 20), ends},
      {"cut before the end chunk", cut(good.size() - 12), ends},
      {"header checksum wrong", flipped(good, 29), crc},
      {"image data checksum wrong", flipped(good, good.size() - 13), crc},
      {"end chunk checksum wrong", flipped(good, good.size() - 1), crc},
      {"ancillary chunk checksum wrong",
       flipped(with([](PngFile& f) { f.extraChunks = {{"tEXt", {'A', 0, 'b'}}}; }), 33 + 8 + 3), crc},
      {"zero width", with([](PngFile& f) { f.headerWidth = 0; }), "Invalid PNG width (0)."},
      {"zero height", with([](PngFile& f) { f.headerHeight = 0; }), "Invalid PNG height (0)."},
      {"width beyond 31 bits", with([](PngFile& f) { f.headerWidth = 0x80000000u; }),
       "Invalid PNG width (2147483648)."},
      {"huge dimensions", with([](PngFile& f) { f.headerWidth = f.headerHeight = 0x7FFFFFFF; }),
       "The picture is too large (2147483647 x 2147483647 pixels; at most 67108864 are read)."},
      {"dimensions the file cannot hold", with([](PngFile& f) { f.headerWidth = f.headerHeight = 8192; }),
       "The file is too short for a picture of 8192 x 8192 pixels."},
      {"chunk longer than a PNG chunk may be", withBytes(good, 33, 0x80000000u),
       "A chunk claims a length beyond the largest a PNG chunk may have."},
      {"chunk longer than the file", withBytes(good, 33, 0x7FFFFFFFu), ends},
      {"compressed text larger than the chunk limit",
       assemble(4, 2, 8, 2, {samples::pngChunk("zTXt", bomb), idat, iend}), limits},
      {"more text chunks than are kept", assemble(4, 2, 8, 2, texts), limits},
      {"image data damaged", assemble(4, 2, 8, 2, {samples::pngChunk("IDAT", Bytes(20, 0xFF)), iend}),
       "The compressed picture data is damaged."},
      {"image data one row short", assemble(4, 2, 8, 2, {samples::pngChunk("IDAT", zlibOf(Bytes(13, 0))), iend}),
       "The picture data ends before the picture is complete."},
      {"no image data", assemble(4, 2, 8, 2, {iend}),
       "The file is not a readable PNG image (invalid chunk position)."},
      {"palette picture without palette", assemble(4, 2, 8, 3, {idat, iend}),
       "The file is not a readable PNG image (missing PLTE for indexed image)."},
      {"4 bits per truecolour channel", assemble(4, 2, 4, 2, {idat, iend}),
       "The file is not a readable PNG image (invalid bit depth)."},
      {"unknown critical chunk", assemble(4, 2, 8, 2, {samples::pngChunk("QUAK", {1}), idat, iend}),
       "The file is not a readable PNG image (unknown critical chunk)."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes), c.message) << c.name;
}

TEST(PngReader, PixelLimitAndTheSmallestFileOfAPicture) {
  // A black picture compressed as far as zlib goes is read: the test of whether a file could
  // hold its picture never refuses a real one. With a lower limit it is refused unread.
  Bitmap black(1000, 1000, PixelFormat::Rgb24);
  const Bytes bytes = encodePng(black, 9);
  EXPECT_LT(bytes.size(), 4000u);
  EXPECT_EQ(refusal(bytes, 1'000'000), "(read)");
  EXPECT_EQ(refusal(bytes, 999'999), "The picture is too large (1000 x 1000 pixels; at most 999999 are read).");
}

TEST(PngReader, AllocatesNothingAFileMerelyClaims) {
  // A file of a few hundred bytes claiming 8192 x 8192 pixels of 16-bit truecolour with alpha
  // (512 MiB as stored, 192 MiB as read) is refused in a process that could not even allocate a
  // third of the picture.
  PngFile f = smallFile();
  f.headerWidth = f.headerHeight = 8192;
  const Bytes bytes = samples::pngBytes(f);
  EXPECT_TRUE(testing::runWithLittleMemory(
      [&] { return refusal(bytes) == "The file is too short for a picture of 8192 x 8192 pixels."; }));
}

TEST(PngWriter, WritesEightBitTruecolourThatBothReadersRead) {
  const struct {
    PixelFormat format;
    int width, height;
  } cases[] = {
      {PixelFormat::Rgb24, 256, 768}, {PixelFormat::Rgb24, 13, 5}, {PixelFormat::Rgb565, 256, 48},
      {PixelFormat::Rgb565, 1, 1},
  };
  for (const auto& c : cases) {
    const bool is565 = c.format == PixelFormat::Rgb565;
    SCOPED_TRACE((is565 ? "5-6-5 " : "24-bit ") + std::to_string(c.width) + "x" + std::to_string(c.height));
    const Bitmap picture = testing::testPicture(c.width, c.height, c.format);
    const Bytes file = encodePng(picture);
    ASSERT_TRUE(hasPngSignature(file));
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], 2);  // truecolour
    EXPECT_EQ(file[28], 0);  // not interlaced

    // A 5-6-5 picture is written with the 24-bit colours of its words.
    const LoadedBitmap ours = decodePng(file);
    EXPECT_EQ(ours.info.format, FilePixelFormat::Rgb24);
    Bitmap expected = picture;
    expected.setPixelFormat(PixelFormat::Rgb24);
    EXPECT_EQ(ours.bitmap, expected);

    const QImage qt = testing::qtRead(file, "png");
    ASSERT_EQ(qt.size(), QSize(c.width, c.height));
    EXPECT_EQ(firstDifference(picture, [&](int x, int y) { return qtPixel(qt, x, y); }), "");
  }
}

TEST(PngWriter, PicturesWithoutPixelsCannotBePngs) {
  for (const Bitmap& empty : {Bitmap(256, 0, PixelFormat::Rgb24), Bitmap(0, 16, PixelFormat::Rgb565)}) {
    try {
      encodePng(empty);
      ADD_FAILURE() << "an empty picture was written";
    } catch (const BitmapFileError& e) {
      EXPECT_STREQ(e.what(), "A PNG image needs at least one row and one column of pixels.");
    }
  }
}

class PictureFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    testing::writeBytes(dir / name, bytes);
    return dir / name;
  }

  testing::TempDir dir;
};

TEST_F(PictureFileTest, SavesByNameAndReadsByContent) {
  const Bitmap picture = testing::testPicture(40, 30, PixelFormat::Rgb24);
  for (const char* name : {"a.png", "b.PNG", "c.PnG", "d.bmp", "e.png.bmp", "f"}) {
    SCOPED_TRACE(name);
    saveBitmapFile(dir / name, picture);
    const Bytes bytes = testing::readBytes(dir / name);
    EXPECT_EQ(hasPngSignature(bytes), isPngFileName(name));
    EXPECT_EQ(bytes, isPngFileName(name) ? encodePng(picture) : encodeBmp(picture));
    EXPECT_EQ(loadBitmapFile(dir / name).bitmap, picture);
  }

  // Whatever the name, the content decides; the whole file is read in pieces.
  for (const samples::PngVariant& v : samples::pngVariants()) {
    SCOPED_TRACE(v.name);
    const LoadedBitmap loaded = loadBitmapFile(write("png-named.bmp", v.bytes));
    EXPECT_EQ(loaded.info.encoding, decodePng(v.bytes).info.encoding);
    EXPECT_EQ(loaded.bitmap, decodePng(v.bytes).bitmap);
  }
  EXPECT_EQ(loadBitmapFile(write("bitmap-named.png", encodeBmp(picture))).info.encoding, "24-bit");
  EXPECT_EQ(loadBitmapFile(write("large.png", encodePng(testing::testPicture(256, 768, PixelFormat::Rgb24)))).bitmap,
            testing::testPicture(256, 768, PixelFormat::Rgb24));
}

// A chunk of the file as written below: its length, type and, for a chunk with data, whether
// its data is really there (zeros with their right checksum) or only claimed (a hole in a sparse
// file, which the reader must never get to).
struct ChunkOnDisk {
  std::uint32_t length;
  const char* type;
  bool written;
};

// A 4 x 2 truecolour PNG with the chunks between its picture data and its end chunk, on disk;
// the claimed chunks make a file far longer than it occupies.
void writeSparsePng(const std::string& path, const std::vector<ChunkOnDisk>& chunks) {
  Bytes head = samples::pngBytes(smallFile());
  const Bytes end(head.end() - 12, head.end());
  head.resize(head.size() - 12);
  testing::writeBytes(path, head);
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  off_t at = static_cast<off_t>(head.size());
  auto put = [&](const std::uint8_t* bytes, std::size_t n) {
    ASSERT_EQ(::pwrite(fd, bytes, n, at), static_cast<ssize_t>(n));
    at += static_cast<off_t>(n);
  };
  const Bytes zeros(1 << 20, 0);
  for (const ChunkOnDisk& c : chunks) {
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(c.length >> 24), static_cast<std::uint8_t>(c.length >> 16),
                                    static_cast<std::uint8_t>(c.length >> 8), static_cast<std::uint8_t>(c.length),
                                    static_cast<std::uint8_t>(c.type[0]), static_cast<std::uint8_t>(c.type[1]),
                                    static_cast<std::uint8_t>(c.type[2]), static_cast<std::uint8_t>(c.type[3])};
    put(header, 8);
    uLong crc = crc32(0, header + 4, 4);
    for (std::uint32_t left = c.length; c.written && left > 0;) {
      const std::uint32_t n = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(zeros.size()));
      crc = crc32(crc, zeros.data(), n);
      left -= n;
    }
    at += static_cast<off_t>(c.length);  // the data: zeros, left as a hole
    const std::uint8_t check[4] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                   static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    put(check, 4);
  }
  put(end.data(), end.size());
  ::close(fd);
}

// The bytes a PNG makes the reader read are bounded: the picture data by what the picture can
// need, all other chunks, kept or skipped, by a fixed amount. A chunk past either is refused as
// soon as its length is read, however large the file claims to be.
TEST_F(PictureFileTest, TheBytesReadAreBoundedWhateverTheFileClaims) {
  constexpr std::uint32_t kMiB = 1 << 20, kNearly2GiB = 0x7FFFFFF0;
  const std::string others = "The file's chunks besides the picture data are longer than is read (at most 67108864 bytes).";
  const struct {
    const char* name;
    std::vector<ChunkOnDisk> chunks;
    std::string message;
  } cases[] = {
      {"unknown chunks within the bound", {{40 * kMiB, "quAk", true}, {20 * kMiB, "quAk", true}}, ""},
      {"eight unknown chunks of nearly 2 GiB", std::vector<ChunkOnDisk>(8, {kNearly2GiB, "quAk", false}), others},
      {"unknown chunks past the bound together", {{40 * kMiB, "quAk", true}, {30 * kMiB, "quAk", false}}, others},
      {"a text chunk of 100 MiB", {{100 * kMiB, "tEXt", false}}, others},
      {"picture data far longer than the picture", {{2 * kMiB, "IDAT", false}},
       "The picture data is longer than a picture of its size can need (at most 1048628 bytes are read)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "sparse.png";
    writeSparsePng(path, c.chunks);
    try {
      const LoadedBitmap loaded = loadBitmapFile(path);
      EXPECT_EQ(c.message, "") << "read";
      EXPECT_EQ(loaded.bitmap.pixel(3, 1), 0x404040u);
    } catch (const BitmapFileError& e) {
      EXPECT_EQ(e.what(), "Cannot read PNG image \"" + path + "\". " + c.message);
    }
    ::unlink(path.c_str());
  }
}

TEST_F(PictureFileTest, MessagesNameTheFileAndItsKind) {
  const std::string text = write("notes.png", Bytes(40, 'x')), other = write("notes.bmp", Bytes(40, 'x'));
  const Bytes grey = samples::pngVariant("grey 8-bit").bytes;
  const std::string cut = write("cut.bmp", Bytes(grey.begin(), grey.end() - 30));
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {text, "Cannot read PNG image \"" + text + "\". This is not a PNG file."},
      {other, "Cannot read bitmap \"" + other + "\". This is not a Windows bitmap file."},
      {cut, "Cannot read PNG image \"" + cut + "\". The file ends early."},
  };
  for (const auto& c : cases) {
    try {
      loadBitmapFile(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const BitmapFileError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(loadBitmapFile(dir / "missing.png"), FileError);

  // A failed save leaves the file that was there.
  const std::string target = write("keep.png", Bytes{'o', 'l', 'd'});
  try {
    saveBitmapFile(target, Bitmap(0, 5, PixelFormat::Rgb24));
    ADD_FAILURE() << "an empty picture was written";
  } catch (const BitmapFileError& e) {
    EXPECT_EQ(e.what(), "Cannot write PNG image \"" + target + "\". A PNG image needs at least one row and one column of pixels.");
  }
  EXPECT_EQ(testing::readBytes(target), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace quarvel
