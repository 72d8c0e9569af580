// The JAM document: the bytes it writes, how the loader reacts to every kind of damaged file,
// that loading never changes a file and that a failed save never harms the old one.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>


#include "jam/hwjam.h"
#include "jam_test_files.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using samples::CollectingReporter;
using testing::Bytes;
using testing::TempDir;
using Messages = std::vector<std::string>;

// The four leading bytes of every file; the damaged-file cases below cut them short or append
// fields to them.
const Bytes kMagic = {0x7F, 0x96, 0x98, 0x00};

// A file: magic, texture count, canvas height, then the given stream bytes.
Bytes jamFile(int textureCount, int canvasHeight, const Bytes& stream = {}) {
  // Both values go out as 16-bit little-endian words, low byte first, so jamFile(1, 256) gives the
  // magic, then 01 00, then 00 01. A negative value such as -1 becomes FF FF, which is how the
  // range-error cases get negative fields into a file.
  Bytes b = kMagic;
  b.push_back(static_cast<std::uint8_t>(textureCount));
  b.push_back(static_cast<std::uint8_t>(textureCount >> 8));
  b.push_back(static_cast<std::uint8_t>(canvasHeight));
  b.push_back(static_cast<std::uint8_t>(canvasHeight >> 8));
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

// Takes a by value, so the caller's vector is untouched, and returns a followed by b.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every canvas pixel as its file word, row by row.
std::vector<std::uint16_t> canvasWords(const THWJAM& jam) {
  // Converting through ColorTo565 compares canvases as the 16-bit words the file holds, so two
  // canvases that hold the same words compare equal whatever their pixel format.
  std::vector<std::uint16_t> words;
  for (int y = 0; y < jam.Canvas->height(); ++y)
    for (int x = 0; x < jam.Canvas->width(); ++x) words.push_back(ColorTo565(jam.Canvas->pixel(x, y)));
  return words;
}

// Each test gets a fresh temporary folder and a reporter that collects messages; write and saved
// both place their files inside dir.
class JamDocumentTest : public ::testing::Test {
 protected:
  // Returns the full path so callers can load it. The table-driven test reuses one name, case.jam,
  // for every case.
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir / name;
    testing::writeBytes(path, bytes);
    return path;
  }

  // Saves a document made by fill and returns the file's bytes.
  template <class Fill>
  Bytes saved(Fill fill, const std::string& name = "saved.jam") {
    // The document reports to the fixture's reporter, so messages from the save stay visible to
    // later checks such as reporter.messages.empty(). EXPECT rather than ASSERT lets the test go
    // on and compare whatever bytes were written.
    THWJAM jam(reporter);
    fill(jam);
    const std::string path = dir / name;
    EXPECT_TRUE(jam.SaveToFile(path));
    return testing::readBytes(path);
  }

  TempDir dir;
  CollectingReporter reporter;
};

TEST_F(JamDocumentTest, WritesAWholeFileOfOneBlackRowIn17Bytes) {
  const Bytes bytes = saved([](THWJAM& jam) { samples::makeEmpty(jam, 0, 1); });
  // Magic, texture count 0, height 1, then three runs of the zero word: 127 + 127 + 2 = 256 black
  // pixels, one full row.
  const Bytes expected = {0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00, 0x00,
                          0x7F, 0x00, 0x00, 0x02, 0x00, 0x00};
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(reporter.messages.empty());
}

THWJAM_HEADER workedHeader() {
  THWJAM_HEADER h;
  // offsetOf(8, 1) is 512 × 1 + 2 × 8 = 528 = 0x210, the value checked just below.
  h.Offset = THWJAM_HEADER::offsetOf(8, 1);
  h.Width = 32;
  h.Height = 16;
  h.TextureID = 5;
  h.Flags = 0x1000;
  return h;
}

TEST(JamHeader, HasTheFileLayout) {
  THWJAM_HEADER h = workedHeader();
  // A distinct value in every reserved byte shows where each array lands and that toBytes keeps
  // their order.
  for (std::uint8_t k = 0; k < 10; ++k) {
    h.Reserved1[k] = static_cast<std::uint8_t>(0xA0 + k);
    h.Reserved2[k] = static_cast<std::uint8_t>(0xB0 + k);
  }
  EXPECT_EQ(h.Offset, 0x210);
  std::uint8_t b[THWJAM_HEADER::kSize];
  h.toBytes(b);
  // Read off these bytes: Offset as four little-endian bytes, then Width and Height as two each,
  // the ten Reserved1 bytes, TextureID, Flags (0x1000 as 00 10) and the ten Reserved2 bytes, 32
  // bytes in all.
  const Bytes expected = {0x10, 0x02, 0x00, 0x00, 0x20, 0x00, 0x10, 0x00, 0xA0, 0xA1, 0xA2,
                          0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x05, 0x00, 0x00, 0x10,
                          0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9};
  EXPECT_EQ(Bytes(b, b + sizeof b), expected);
  // fromBytes must invert toBytes exactly, reserved bytes included.
  EXPECT_EQ(THWJAM_HEADER::fromBytes(b), h);
}

TEST(JamHeader, PositionUsesTruncatingDivision) {
  // Offset is 512 × top + 2 × left, and left() and top() split it with truncating division. For
  // -514, -514 / 512 is -1 with remainder -2, so top is -1 and left is -2 / 2 = -1. For 510, top
  // is 0 and left is 255.
  const struct {
    std::int32_t offset;
    int left, top;
  } cases[] = {{0, 0, 0}, {528, 8, 1}, {510, 255, 0}, {512 * 767 + 2 * 255, 255, 767}, {-2, -1, 0}, {-514, -1, -1}};
  for (const auto& c : cases) {
    THWJAM_HEADER h;
    h.Offset = c.offset;
    EXPECT_EQ(h.left(), c.left) << c.offset;
    EXPECT_EQ(h.top(), c.top) << c.offset;
    // offsetOf must invert the split in every case, the negative ones included.
    EXPECT_EQ(THWJAM_HEADER::offsetOf(c.left, c.top), c.offset);
  }
}

TEST(JamHeader, TextureAtPicksTheFirstRectangleHoldingThePoint) {
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  samples::makeEmpty(jam, 2, 64);
  // Texture 0: 16 x 8 at (10, 4); texture 1 lies under it and reaches further: 32 x 32 at (8, 2).
  jam.Headers[0].Offset = THWJAM_HEADER::offsetOf(10, 4);
  jam.Headers[0].Width = 16;
  jam.Headers[0].Height = 8;
  jam.Headers[1].Offset = THWJAM_HEADER::offsetOf(8, 2);
  jam.Headers[1].Width = 32;
  jam.Headers[1].Height = 32;
  // Rectangles include both upper bounds: texture 0 covers x 10..26 and y 4..12, and texture 1
  // covers x 8..40 and y 2..34. Where both hold the point, the lower index wins.
  const struct {
    int x, y, texture;
  } cases[] = {{10, 4, 0}, {26, 12, 0},  // both upper bounds are inside
               {27, 12, 1}, {9, 3, 1},   // outside texture 0, inside texture 1
               {40, 34, 1}, {41, 34, -1}, {7, 2, -1}, {-1, -1, -1}};
  for (const auto& c : cases) EXPECT_EQ(textureAt(jam, c.x, c.y), c.texture) << c.x << "," << c.y;

  // Rebuilding with no textures checks that an empty header table yields -1.
  samples::makeEmpty(jam, 0, 64);
  EXPECT_EQ(textureAt(jam, 0, 0), -1);
}

// The header table and the canvas are one stream: the zero tail of the last header and the
// black first row form one run.
TEST_F(JamDocumentTest, RunsCrossTheBoundaryBetweenHeadersAndCanvas) {
  const Bytes bytes = saved([](THWJAM& jam) {
    samples::makeEmpty(jam, 1, 1);
    jam.Headers[0] = workedHeader();
  });
  // Word by word: a literal of four words for Offset, Width and Height; five zero words for
  // Reserved1; a literal of two for TextureID and Flags; then Reserved2's five zero words joined
  // to the 256 black pixels, 127 + 127 + 7 = 261.
  const Bytes expected = jamFile(1, 1, {0x84, 0x10, 0x02, 0x00, 0x00, 0x20, 0x00, 0x10, 0x00,  // literal
                                        0x05, 0x00, 0x00,                                        // 5 zeros
                                        0x82, 0x05, 0x00, 0x00, 0x10,                            // ID, flags
                                        0x7F, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x07, 0x00, 0x00});  // 5 + 256 zeros
  EXPECT_EQ(bytes, expected);
}

// False and True are the loader's return value; ReadError and RangeError are the two exceptions
// loadWith catches.
enum class Outcome { False, True, ReadError, RangeError };

struct LoadResult {
  Outcome outcome;
  Messages messages;
  std::string errorText;
};

// Each call gets a fresh document and its own reporter, so it sees only its own messages. Any
// other exception type escapes and fails the test.
LoadResult loadWith(const std::function<bool(THWJAM&)>& load) {
  CollectingReporter reporter;
  THWJAM jam(reporter);
  try {
    const bool ok = load(jam);
    return {ok ? Outcome::True : Outcome::False, reporter.messages, ""};
  } catch (const JamReadError& e) {
    return {Outcome::ReadError, reporter.messages, e.what()};
  } catch (const JamRangeError& e) {
    return {Outcome::RangeError, reporter.messages, e.what()};
  }
}

TEST_F(JamDocumentTest, LoaderReactsToDamagedFilesAsDocumented) {
  const std::string notJam = "Error: This is not a hardware JAM.";
  // Files shorter than three bytes or with a wrong magic give false and the notJam message. A
  // three-byte magic gives a different message. A file cut inside the eight-byte header throws
  // JamReadError without a message. A negative count or height throws JamRangeError, even when a
  // stream follows.
  const struct {
    const char* name;
    Bytes bytes;
    Outcome outcome;
    Messages messages;
  } cases[] = {
      {"empty file", {}, Outcome::False, {notJam}},
      {"one byte", {0x7F}, Outcome::False, {notJam}},
      {"two bytes", {0x7F, 0x96}, Outcome::False, {notJam}},
      {"three other bytes", {0x01, 0x02, 0x03}, Outcome::False, {notJam}},
      {"wrong magic", {0x7F, 0x96, 0x98, 0x01, 0, 0, 0, 0}, Outcome::False, {notJam}},
      // The missing fourth byte reads as zero and so passes the magic test.
      {"magic cut to three bytes", {0x7F, 0x96, 0x98}, Outcome::False, {"Error: Cannot read file."}},
      {"magic alone", kMagic, Outcome::ReadError, {}},
      {"one count byte", concat(kMagic, {0x01}), Outcome::ReadError, {}},
      {"texture count only", concat(kMagic, {0x01, 0x00}), Outcome::ReadError, {}},
      {"height cut short", concat(kMagic, {0x01, 0x00, 0x01}), Outcome::ReadError, {}},
      {"negative texture count", jamFile(-1, 0), Outcome::RangeError, {}},
      {"negative canvas height", jamFile(0, -1), Outcome::RangeError, {}},
      {"negative height, positive data size", jamFile(100, -1), Outcome::RangeError, {}},
      {"most negative height", jamFile(32767, -32768), Outcome::RangeError, {}},
      {"negative count found after decoding", jamFile(-1, 1, {0x7F, 0, 0, 0x7F, 0, 0}), Outcome::RangeError, {}},
      {"complete file", jamFile(0, 1, {0x7F, 0, 0, 0x7F, 0, 0, 0x02, 0, 0}), Outcome::True, {}},
      {"nothing to decode", jamFile(0, 0), Outcome::True, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write("case.jam", c.bytes);
    const LoadResult fromFile = loadWith([&](THWJAM& jam) { return jam.LoadFromFile(path); });
    EXPECT_EQ(fromFile.outcome, c.outcome);
    EXPECT_EQ(fromFile.messages, c.messages);
    // A read error must carry this fixed text; a range error only needs some text.
    if (c.outcome == Outcome::ReadError) {
      EXPECT_EQ(fromFile.errorText, "Read beyond end of file");
    }
    if (c.outcome == Outcome::RangeError) {
      EXPECT_NE(fromFile.errorText, "");
    }

    // The same bytes through the in-memory loader must give the same outcome, messages and error
    // text.
    const LoadResult fromBytes = loadWith([&](THWJAM& jam) { return jam.LoadFromBytes(c.bytes); });
    EXPECT_EQ(fromBytes.outcome, fromFile.outcome);
    EXPECT_EQ(fromBytes.messages, fromFile.messages);
    EXPECT_EQ(fromBytes.errorText, fromFile.errorText);
  }
}

TEST_F(JamDocumentTest, MissingFileIsFalseSilentlyAndTouchesNothing) {
  const auto before = testing::listDir(dir.path());
  // The empty name is passed as it is, not joined to dir, so it names no file at all.
  for (const std::string name : {"absent.jam", "absent-folder/absent.jam", ""}) {
    SCOPED_TRACE(name);
    THWJAM jam(reporter);
    EXPECT_FALSE(jam.LoadFromFile(name.empty() ? name : dir / name));
  }
  EXPECT_TRUE(reporter.messages.empty());
  // An unchanged listing shows the failed loads created nothing.
  EXPECT_EQ(testing::listDir(dir.path()), before);
}

TEST_F(JamDocumentTest, FileThatCannotBeOpenedShowsTheSystemErrorCode) {
  const Bytes good = jamFile(0, 0);
  // Mode 0 on the file, and below on its folder, gives two ways for opening to fail with a
  // permission error; the message carries errno 13, EACCES on Linux.
  const std::string unreadable = write("unreadable.jam", good);
  ::chmod(unreadable.c_str(), 0);
  ::mkdir((dir / "locked").c_str(), 0755);
  const std::string behindLockedFolder = write("locked/inside.jam", good);
  ::chmod((dir / "locked").c_str(), 0);

  for (const std::string& path : {unreadable, behindLockedFolder}) {
    SCOPED_TRACE(path);
    // As an ordinary user; root would be let through.
    EXPECT_TRUE(testing::runInChild(
        [&] {
          // Runs in a child process so that privileges can be dropped there. It passes only when
          // the load fails with exactly this one message.
          CollectingReporter r;
          THWJAM jam(r);
          return !jam.LoadFromFile(path) && r.messages == Messages{"I/O Error: 13"};
        },
        /*dropPrivileges=*/true));
  }
}

TEST_F(JamDocumentTest, LoadingNeverChangesTheFile) {
  Bytes example;
  {
    THWJAM jam(reporter);
    samples::makeExample(jam);
    // encodeFile builds the bytes in memory; the save tests further down compare its result with
    // what a save writes.
    example = jam.encodeFile();
  }
  // The cut copy still loads, because a stream that ends early is read as zeros after it.
  const struct {
    const char* name;
    Bytes bytes;
    bool loads;
  } cases[] = {
      {"document", example, true},
      {"not a JAM", {'M', 'Z', 0x90, 0x00, 0x03}, false},
      {"truncated", Bytes(example.begin(), example.begin() + 100), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(std::string(c.name) + ".jam", c.bytes);
    // A read-only mode makes any opening for writing fail, and the mode is checked again
    // afterwards.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ::stat(path.c_str(), &before);

    THWJAM jam(reporter);
    EXPECT_EQ(jam.LoadFromFile(path), c.loads);

    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);  // still read-only
    // Neither the contents nor the attributes were written.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(testing::readBytes(path), c.bytes);
  }
}

TEST_F(JamDocumentTest, StreamCutInsideALiteralKeepsTheDecodedPartAndReadsZerosAfter) {
  // Three words of a four-word literal and half of the fourth.
  const std::string path = write("cut.jam", jamFile(0, 1, {0x84, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF}));
  THWJAM jam(reporter);
  EXPECT_TRUE(jam.LoadFromFile(path));
  EXPECT_EQ(reporter.messages, Messages{"Read beyond end of file"});
  ASSERT_EQ(jam.Canvas->height(), 1);
  // The red word F800 loads as 0x0000F8: Color keeps red in its low byte, as the colour tests
  // show.
  EXPECT_EQ(jam.Canvas->pixel(0, 0), 0x0000F8u);
  EXPECT_EQ(jam.Canvas->pixel(1, 0), 0x00FC00u);
  EXPECT_EQ(jam.Canvas->pixel(2, 0), 0xF80000u);
  for (int x = 4; x < 256; ++x) EXPECT_EQ(jam.Canvas->pixel(x, 0), 0u) << x;
}

// The largest sheet, so that the cut lies beyond the first buffer-full of the file.
TEST_F(JamDocumentTest, TruncatedDocumentShowsTheTopAndBlackBelow) {
  THWJAM full(reporter);
  samples::makeLargest(full);
  const Bytes bytes = full.encodeFile();
  // The first half of the encoded bytes, rounded down.
  const std::string path = write("half.jam", Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));

  THWJAM cut(reporter);
  EXPECT_TRUE(cut.LoadFromFile(path));
  EXPECT_EQ(reporter.messages, Messages{"Read beyond end of file"});
  // Equal headers show the whole header table lies in the kept half.
  EXPECT_EQ(cut.Headers, full.Headers);
  const auto expected = canvasWords(full), got = canvasWords(cut);
  ASSERT_EQ(got.size(), expected.size());
  // Index of the first pixel word that differs. If none differed it would equal got.size() and
  // fail the upper-bound check.
  const auto firstDifference = static_cast<std::size_t>(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
  EXPECT_GT(firstDifference, 256u);                // at least the first row came through
  EXPECT_LT(firstDifference, got.size() - 256u);   // and the last row did not
  // Everything from that point must be black: the loader fills what it could not read with zero
  // words.
  for (std::size_t k = firstDifference; k < got.size(); ++k) ASSERT_EQ(got[k], 0) << "pixel " << k;
}

TEST_F(JamDocumentTest, EmptyDocumentIsTheEightByteHeader) {
  const std::string path = write("empty.jam", jamFile(0, 0));
  THWJAM jam(reporter);
  ASSERT_TRUE(jam.LoadFromFile(path));
  EXPECT_EQ(jam.TextureCount, 0);
  EXPECT_EQ(jam.CanvasHeight, 0);
  EXPECT_EQ(jam.DataSize, 0);
  EXPECT_TRUE(jam.Headers.empty());
  ASSERT_TRUE(jam.Canvas);
  // The width stays 256 with no rows, and the canvas exists, so it can be saved.
  EXPECT_EQ(jam.Canvas->width(), 256);
  EXPECT_EQ(jam.Canvas->height(), 0);
  ASSERT_TRUE(jam.SaveToFile(dir / "again.jam"));
  // Saving gives back exactly the eight bytes.
  EXPECT_EQ(testing::readBytes(dir / "again.jam"), jamFile(0, 0));
}

// textureCount distinct headers over a canvas of noise: the loader builds the canvas in the
// buffer it decodes into, so the proportion of headers to rows matters.
void makeNoisy(THWJAM& jam, int textureCount, int canvasHeight) {
  samples::makeEmpty(jam, textureCount, canvasHeight);
  // The seed is built from both arguments, so each case gets its own deterministic data; next() is
  // a linear congruential step that wraps modulo 2^32.
  std::uint32_t seed = static_cast<std::uint32_t>(textureCount * 769 + canvasHeight);
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (THWJAM_HEADER& h : jam.Headers) {
    // Offset, Width, TextureID and one Reserved2 byte vary per header, so a header lost or swapped
    // while decoding shows up as a mismatch.
    h.Offset = static_cast<std::int32_t>(next());
    h.Width = static_cast<std::uint16_t>(next() >> 16);
    h.TextureID = static_cast<std::uint16_t>(next() >> 16);
    h.Reserved2[3] = static_cast<std::uint8_t>(next() >> 24);
  }
  // next() >> 8 gives 24-bit colours whose top byte is zero.
  for (int y = 0; y < canvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; ++x) jam.Canvas->setPixel(x, y, next() >> 8);
}

TEST_F(JamDocumentTest, LoadAndSaveGiveBackTheSameBytes) {
  // 16 headers of 32 bytes are 512 bytes, a third of the 1536 bytes two 256-pixel rows take at
  // three bytes a pixel; 17 headers go just past that, and 3000 far beyond it.
  const struct {
    const char* name;
    void (*make)(THWJAM&);
  } cases[] = {
      {"example", samples::makeExample},
      {"largest", samples::makeLargest},
      {"every header field at its limits", [](THWJAM& jam) {
         samples::makeEmpty(jam, 2, 3);
         THWJAM_HEADER& h = jam.Headers[0];
         // -1 checks the sign of Offset and 0x7FFFFFFF its largest value; every 16-bit field and
         // every reserved byte is set too.
         h.Offset = -1;
         h.Width = h.Height = h.TextureID = h.Flags = 0xFFFF;
         h.Reserved1.fill(0xFF);
         h.Reserved2.fill(0x5A);
         jam.Headers[1].Offset = 0x7FFFFFFF;
         jam.Headers[1].Reserved1[9] = 0x01;
         jam.Canvas->fill(0xFFFFFF);
       }},
      {"no rows, headers only", [](THWJAM& jam) { makeNoisy(jam, 5, 0); }},
      {"one row, no headers", [](THWJAM& jam) { makeNoisy(jam, 0, 1); }},
      {"headers filling a third of the rows' bytes", [](THWJAM& jam) { makeNoisy(jam, 16, 2); }},
      {"one header more than that", [](THWJAM& jam) { makeNoisy(jam, 17, 2); }},
      {"headers far beyond the rows", [](THWJAM& jam) { makeNoisy(jam, 3000, 5); }},
      {"all rows, one header", [](THWJAM& jam) { makeNoisy(jam, 1, 768); }},
      {"the most textures", samples::makeMostTextures},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THWJAM original(reporter);
    c.make(original);
    // saved builds a second document with c.make, so make must be deterministic for the two
    // documents to agree.
    const Bytes first = saved(c.make, "first.jam");

    THWJAM loaded(reporter);
    ASSERT_TRUE(loaded.LoadFromFile(dir / "first.jam"));
    // Headers and pixel words must come back unchanged, and a second save must reproduce the first
    // file byte for byte.
    EXPECT_EQ(loaded.Headers, original.Headers);
    EXPECT_EQ(canvasWords(loaded), canvasWords(original));
    ASSERT_TRUE(loaded.SaveToFile(dir / "second.jam"));
    EXPECT_EQ(testing::readBytes(dir / "second.jam"), first);
  }
  EXPECT_TRUE(reporter.messages.empty());
}

// A canvas replaced by a 16-bit import is written with the same words as a 24-bit one.
TEST_F(JamDocumentTest, SixteenBitCanvasSavesTheSameWords) {
  THWJAM wide(reporter), narrow(reporter);
  samples::makeExample(wide);
  samples::makeExample(narrow);
  // Switching to 16-bit keeps each pixel's word, so encodeFile must give the same bytes either
  // way.
  narrow.Canvas->setPixelFormat(PixelFormat::Rgb565);
  ASSERT_EQ(narrow.Canvas->pixelFormat(), PixelFormat::Rgb565);
  EXPECT_EQ(narrow.encodeFile(), wide.encodeFile());
}

// Runs the writer never makes (0x00, 0x80, 0x01), a last run reaching past the end and bytes
// after the stream: read as the control table says; saved again with the writer's own runs.
TEST_F(JamDocumentTest, ForeignRunsChangeBytesButNotWords) {
  // As the inline notes say: 0x00 drops its word, 0x80 repeats its word 128 times, and 0x01 once.
  // The second 0x80 run is cut to the 127 pixels left in the row, and the two trailing bytes are
  // ignored without a message.
  const Bytes foreign = jamFile(0, 1, {0x00, 0x11, 0x22,  // dropped word
                                       0x80, 0xE0, 0x07,  // 128 green
                                       0x01, 0x1F, 0x00,  // one blue
                                       0x80, 0x00, 0xF8,  // 128 red, one more than wanted
                                       0xDE, 0xAD});      // after the stream
  THWJAM jam(reporter);
  ASSERT_TRUE(jam.LoadFromFile(write("foreign.jam", foreign)));
  EXPECT_TRUE(reporter.messages.empty());
  // 128 + 1 + 127 = 256 pixels, one row.
  std::vector<std::uint16_t> expected(128, 0x07E0);
  expected.insert(expected.end(), {0x001F});
  expected.insert(expected.end(), 127, 0xF800);
  EXPECT_EQ(canvasWords(jam), expected);

  ASSERT_TRUE(jam.SaveToFile(dir / "resaved.jam"));
  const Bytes resaved = testing::readBytes(dir / "resaved.jam");
  // The writer's own runs: 127 green, a two-word literal (0x82) of the last green and the blue,
  // then 127 red.
  EXPECT_EQ(resaved, jamFile(0, 1, {0x7F, 0xE0, 0x07, 0x82, 0xE0, 0x07, 0x1F, 0x00, 0x7F, 0x00, 0xF8}));
  THWJAM again(reporter);
  ASSERT_TRUE(again.LoadFromFile(dir / "resaved.jam"));
  EXPECT_EQ(canvasWords(again), expected);
}

TEST(JamColor, ConvertsAsDocumented) {
  const struct {
    Color color;
    std::uint16_t word;
  } toWord[] = {{0x000000, 0x0000}, {0x0000FF, 0xF800}, {0x00FF00, 0x07E0}, {0xFF0000, 0x001F},
                {0xFFFFFF, 0xFFFF}, {0x080808, 0x0841}, {0xFF0000FF, 0xF800}, {0x12345678, 0x7AA6},
                {0x070307, 0x0000}};
  // Red sits in the low byte: 0x0000FF becomes 0xF800. The top byte is ignored (0xFF0000FF), and
  // the bits below each channel's width are dropped, so 0x070307 becomes black.
  for (const auto& c : toWord) EXPECT_EQ(ColorTo565(c.color), c.word) << std::hex << c.color;

  const struct {
    std::uint16_t word;
    Color color;
  } toColor[] = {{0x0000, 0x000000}, {0xFFFF, 0xF8FCF8}, {0x0841, 0x080808},
                 {0xF800, 0x0000F8}, {0x07E0, 0x00FC00}, {0x001F, 0xF80000}};
  // The way back shifts each field into place without filling the low bits, so white returns as
  // 0xF8FCF8.
  for (const auto& c : toColor) EXPECT_EQ(Word565ToColor(c.word), c.color) << std::hex << c.word;

  // Every one of the 65536 words must survive a trip through Color, so loading and saving keeps
  // each word.
  for (std::uint32_t w = 0; w <= 0xFFFF; ++w)
    ASSERT_EQ(ColorTo565(Word565ToColor(static_cast<std::uint16_t>(w))), w) << std::hex << w;
}

TEST_F(JamDocumentTest, LoadedCanvasHoldsTheConvertedColours) {
  // A literal of four words (red, green, blue, white), then four runs of 127 copies of 0x0841: 4 +
  // 4 × 127 = 512 pixels, two rows.
  const std::string path = write("colours.jam", jamFile(0, 2, {0x84, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF,
                                                               0x7F, 0x41, 0x08, 0x7F, 0x41, 0x08, 0x7F, 0x41, 0x08,
                                                               0x7F, 0x41, 0x08}));
  THWJAM jam(reporter);
  ASSERT_TRUE(jam.LoadFromFile(path));
  EXPECT_EQ(jam.Canvas->pixelFormat(), PixelFormat::Rgb24);
  EXPECT_EQ(jam.Canvas->pixel(0, 0), 0x0000F8u);
  EXPECT_EQ(jam.Canvas->pixel(1, 0), 0x00FC00u);
  EXPECT_EQ(jam.Canvas->pixel(2, 0), 0xF80000u);
  EXPECT_EQ(jam.Canvas->pixel(3, 0), 0xF8FCF8u);
  EXPECT_EQ(jam.Canvas->pixel(4, 0), 0x080808u);
  EXPECT_EQ(jam.Canvas->pixel(255, 1), 0x080808u);
}

// A failed save reports, returns false, leaves the old file byte for byte and no stray file.
TEST_F(JamDocumentTest, FailedSaveLeavesTheOldFileAsItWas) {
  THWJAM jam(reporter);
  samples::makeExample(jam);
  const Bytes old = {'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'};
  ::mkdir((dir / "folder").c_str(), 0755);

  // Each case fails in its own way: a folder the child cannot write, a read-only old file, a size
  // limit set in the child, or a target that is a folder.
  const struct {
    const char* name;
    std::string target;
    std::optional<mode_t> fileMode;  // no value: no old file
    mode_t folderMode;
    bool dropPrivileges;
    bool diskFull;
  } cases[] = {
      {"new file in a read-only folder", dir / "folder/a.jam", std::nullopt, 0555, true, false},
      {"read-only target", dir / "folder/b.jam", 0444, 0755, false, false},
      {"disk full", dir / "folder/c.jam", 0644, 0755, false, true},
      {"disk full, new file", dir / "folder/d.jam", std::nullopt, 0755, false, true},
      {"target is a folder", dir / "folder", std::nullopt, 0755, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An old file is written only for cases with fileMode, and is then given that mode.
    if (c.fileMode) {
      testing::writeBytes(c.target, old);
      ::chmod(c.target.c_str(), *c.fileMode);
    }
    ::chmod((dir / "folder").c_str(), c.folderMode);
    const auto before = testing::listDir(dir / "folder");

    EXPECT_TRUE(testing::runInChild(
        [&] {
          // The size limit is set in the child alone. If it cannot be set, the case fails rather
          // than passing without a full disk.
          if (c.diskFull && !testing::limitFileSize(1000)) return false;
          // The child has its own copy of the reporter, empty so far.
          return !jam.SaveToFile(c.target) && reporter.messages.size() == 1 && !reporter.messages[0].empty();
        },
        c.dropPrivileges));

    ::chmod((dir / "folder").c_str(), 0755);
    // The folder is made writable and listable again first; an unchanged listing shows no
    // temporary or partial file was left.
    EXPECT_EQ(testing::listDir(dir / "folder"), before);
    if (c.fileMode) {
      // The old bytes and the old mode must both survive.
      EXPECT_EQ(testing::readBytes(c.target), old);
      EXPECT_EQ(testing::modeOf(c.target), *c.fileMode);
    }
  }
}

TEST_F(JamDocumentTest, SaveReplacesTheFileAndKeepsItsPermissions) {
  THWJAM jam(reporter);
  samples::makeExample(jam);
  const Bytes expected = jam.encodeFile();
  ::mkdir((dir / "real").c_str(), 0755);
  const std::string real = dir / "real/sheet.jam";
  testing::writeBytes(real, {'o', 'l', 'd'});
  ::chmod(real.c_str(), 0640);
  // A relative link from the test folder to real/sheet.jam.
  ASSERT_EQ(::symlink("real/sheet.jam", (dir / "link.jam").c_str()), 0);

  // Saving through a link updates the linked file and leaves the link a link.
  ASSERT_TRUE(jam.SaveToFile(dir / "link.jam"));
  EXPECT_EQ(testing::readBytes(real), expected);
  EXPECT_EQ(testing::modeOf(real), 0640u);
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link.jam").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Only sheet.jam remains in the target's folder, so no temporary file was left beside it.
  EXPECT_EQ(testing::listDir(dir / "real"), std::vector<std::string>{"sheet.jam"});

  // A name too long for a temporary name made by appending to it still saves.
  const std::string longName = std::string(250, 'n') + ".jam";
  ASSERT_TRUE(jam.SaveToFile(dir / longName));
  EXPECT_EQ(testing::readBytes(dir / longName), expected);
  EXPECT_TRUE(reporter.messages.empty());
}

// The loader from memory is the loader from a file, message for message.
TEST_F(JamDocumentTest, LoadingFromBytesMatchesLoadingTheFile) {
  for (const auto& [name, bytes] : samples::fuzzSeeds()) {
    SCOPED_TRACE(name);
    const std::string path = write(name + ".jam", bytes);
    CollectingReporter fileMessages, byteMessages;
    THWJAM fromFile(fileMessages), fromBytes(byteMessages);
    std::string fileError, byteError;
    bool fileOk = false, byteOk = false;
    // Both loaders are allowed to throw JamLoadError; a loader that throws leaves its ok flag
    // false, and its text is compared with the other's.
    try {
      fileOk = fromFile.LoadFromFile(path);
    } catch (const JamLoadError& e) {
      fileError = e.what();
    }
    try {
      byteOk = fromBytes.LoadFromBytes(bytes);
    } catch (const JamLoadError& e) {
      byteError = e.what();
    }
    EXPECT_EQ(byteOk, fileOk);
    EXPECT_EQ(byteError, fileError);
    EXPECT_EQ(byteMessages.messages, fileMessages.messages);
    EXPECT_EQ(fromBytes.Headers, fromFile.Headers);
    // Canvases are compared only after a successful load.
    if (fileOk) {
      EXPECT_EQ(*fromBytes.Canvas, *fromFile.Canvas);
    }
  }
}

}  // namespace
}  // namespace quarvel
