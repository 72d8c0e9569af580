#include "jam/hwjam.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "jam/rle.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void store16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A pixel word's blue byte and low green bits come from its low byte, its high green bits and
// red byte from its high byte: two small tables give a 24-bit pixel (blue, green, red in the
// low three bytes) in two look-ups instead of a dozen shifts and masks.
struct BgrTables {
  std::uint32_t low[256], high[256];
};

constexpr BgrTables makeBgrTables() {
  BgrTables t{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    t.low[v] = ((v & 0x1F) << 3) | ((v >> 5) << 10);
    t.high[v] = ((v & 0x7) << 13) | ((v >> 3) << 19);
  }
  return t;
}

constexpr BgrTables kBgr = makeBgrTables();

constexpr std::uint32_t wordToBgr(std::uint16_t w) { return kBgr.low[w & 0xFF] | kBgr.high[w >> 8]; }

constexpr bool tablesMatchTheColourRule() {
  for (std::uint32_t w = 0; w < 65536; ++w) {
    const Color c = Word565ToColor(static_cast<std::uint16_t>(w));
    const std::uint32_t bgr = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
    if (wordToBgr(static_cast<std::uint16_t>(w)) != bgr) return false;
  }
  return true;
}
static_assert(tablesMatchTheColourRule());

// Pixel words of one row into a 24-bit canvas row, as a load makes it.
void wordsToRow(const std::uint16_t* words, std::uint8_t* row) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four bytes a pixel, each store's fourth byte overwritten by the next pixel: one store
    // instead of three. The last pixel stores its three bytes alone.
    for (; x < kCanvasWidth - 1; ++x) {
      const std::uint32_t bgr = wordToBgr(words[x]);
      std::memcpy(row + 3 * x, &bgr, 4);
    }
  }
  for (; x < kCanvasWidth; ++x) {
    const std::uint32_t bgr = wordToBgr(words[x]);
    row[3 * x + 0] = static_cast<std::uint8_t>(bgr);
    row[3 * x + 1] = static_cast<std::uint8_t>(bgr >> 8);
    row[3 * x + 2] = static_cast<std::uint8_t>(bgr >> 16);
  }
}

void rowToWords(const std::uint8_t* row, std::uint16_t* words, PixelFormat format) {
  if (format == PixelFormat::Rgb565) {
    for (int x = 0; x < kCanvasWidth; ++x) words[x] = load16(row + 2 * x);
    return;
  }
  for (int x = 0; x < kCanvasWidth; ++x) {
    const std::uint32_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
    words[x] = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }
}

}  // namespace

THWJAM_HEADER THWJAM_HEADER::fromBytes(const std::uint8_t* b) {
  THWJAM_HEADER h;
  h.Offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                       (static_cast<std::uint32_t>(b[2]) << 16) |
                                       (static_cast<std::uint32_t>(b[3]) << 24));
  h.Width = load16(b + 4);
  h.Height = load16(b + 6);
  std::memcpy(h.Reserved1.data(), b + 8, 10);
  h.TextureID = load16(b + 18);
  h.Flags = load16(b + 20);
  std::memcpy(h.Reserved2.data(), b + 22, 10);
  return h;
}

void THWJAM_HEADER::toBytes(std::uint8_t* b) const {
  const auto o = static_cast<std::uint32_t>(Offset);
  b[0] = static_cast<std::uint8_t>(o);
  b[1] = static_cast<std::uint8_t>(o >> 8);
  b[2] = static_cast<std::uint8_t>(o >> 16);
  b[3] = static_cast<std::uint8_t>(o >> 24);
  store16(b + 4, Width);
  store16(b + 6, Height);
  std::memcpy(b + 8, Reserved1.data(), 10);
  store16(b + 18, TextureID);
  store16(b + 20, Flags);
  std::memcpy(b + 22, Reserved2.data(), 10);
}

THWJAM::THWJAM(ErrorReporter& reporter) : reporter_(&reporter) {}

// Everything of a load after the file is open, from any byte source (jam/rle.h).
template <class Source>
bool THWJAM::loadFrom(Source& src) {
  std::uint8_t head[4] = {0, 0, 0, 0};
  std::size_t got;
  try {
    got = src.read(head, 4);
  } catch (const FileError&) {
    // Bytes that could not be read stay zero, which fails the magic test.
    got = 0;
  }
  Magic = static_cast<std::int32_t>(static_cast<std::uint32_t>(head[0]) | (static_cast<std::uint32_t>(head[1]) << 8) |
                                    (static_cast<std::uint32_t>(head[2]) << 16) |
                                    (static_cast<std::uint32_t>(head[3]) << 24));
  if (Magic != kJamMagic) {
    reporter_->showError("Error: This is not a hardware JAM.");
    return false;
  }
  if (got < 4) {
    reporter_->showError("Error: Cannot read file.");
    return false;
  }

  std::uint8_t counts[4];
  try {
    if (src.read(counts, 4) < 4) throw JamReadError();
  } catch (const FileError& e) {
    throw JamLoadError(e.what());
  }
  TextureCount = static_cast<std::int16_t>(load16(counts));
  CanvasHeight = static_cast<std::int16_t>(load16(counts + 2));

  DataSize = TextureCount * 32 + CanvasHeight * kRowBytes;
  if (DataSize < 0)
    throw JamRangeError("Error: Invalid texture count (" + std::to_string(TextureCount) +
                        ") or canvas height (" + std::to_string(CanvasHeight) + ").");
  // A negative height can hide behind a large texture count; such a file has no canvas.
  if (CanvasHeight < 0)
    throw JamRangeError("Error: Invalid canvas height (" + std::to_string(CanvasHeight) + ").");

  // The words are decoded straight into the canvas's own buffer, at its end, and turned into
  // 24-bit rows in place from the front: row y's 768 bytes end where the words of row y + 1
  // begin at the earliest (when the headers fit in the 256 bytes a row grows by, the words
  // start at 256 * H), so no row is overwritten before it is read. With more headers than
  // that, the buffer is longer and the rows lie even further back.
  const std::size_t wordBytes = static_cast<std::size_t>(DataSize);
  const std::size_t canvasBytes = static_cast<std::size_t>(CanvasHeight) * kCanvasWidth * 3;
  const std::size_t bufferBytes = std::max(canvasBytes, wordBytes);
  std::vector<std::uint8_t> buffer(bufferBytes, 0);
  std::uint8_t* const fileBytes = buffer.data() + (bufferBytes - wordBytes);
  try {
    // The decoder stores whole words; the offset is even, and the buffer is aligned for them.
    const std::span<std::uint16_t> words(reinterpret_cast<std::uint16_t*>(fileBytes), wordBytes / 2);
    const rle::DecodeResult result = rle::decode(src, words);
    if (!result.complete) reporter_->showError("Read beyond end of file");
  } catch (const FileError& e) {
    // What was decoded before the read error stays; the rest reads as zero.
    reporter_->showError(e.what());
  }

  if (TextureCount < 0)
    throw JamRangeError("Error: Invalid texture count (" + std::to_string(TextureCount) + ").");

  // The decoded bytes are in file order: headers as the file stores them, then the pixel words.
  const std::size_t headerBytes = static_cast<std::size_t>(TextureCount) * THWJAM_HEADER::kSize;
  Headers.resize(static_cast<std::size_t>(TextureCount));
  for (std::size_t i = 0; i < Headers.size(); ++i)
    Headers[i] = THWJAM_HEADER::fromBytes(fileBytes + i * THWJAM_HEADER::kSize);

  const std::uint8_t* pixels = fileBytes + headerBytes;
  for (int y = 0; y < CanvasHeight; ++y) {
    // The row's words are taken out first: the last row's output reaches over its own words.
    std::uint16_t row[kCanvasWidth];
    std::memcpy(row, pixels + static_cast<std::size_t>(y) * kRowBytes, kRowBytes);
    rle::wordsToHostOrder(row);
    wordsToRow(row, buffer.data() + static_cast<std::size_t>(y) * kCanvasWidth * 3);
  }
  Canvas = std::make_unique<Bitmap>(kCanvasWidth, CanvasHeight, PixelFormat::Rgb24, std::move(buffer));
  return true;
}

bool THWJAM::LoadFromFile(const std::string& fileName) {
  int lookupError = 0;
  switch (fileStatus(fileName, &lookupError)) {
    case FileStatus::Missing:
      return false;
    case FileStatus::NotRegular:
      // A folder, FIFO or device is never opened: say what it is instead.
      reporter_->showError(std::string("Error: ") + NotRegularFileError(fileName).what());
      return false;
    case FileStatus::Unknown:
      // The name cannot even be looked up (a folder on the way may not be searched, ...).
      reporter_->showError("I/O Error: " + std::to_string(lookupError));
      return false;
    case FileStatus::Regular:
      break;
  }

  // Read-only access: loading never changes the file or its attributes.
  std::unique_ptr<InputFile> file;
  try {
    file = std::make_unique<InputFile>(fileName);
  } catch (const NotRegularFileError& e) {
    reporter_->showError(std::string("Error: ") + e.what());  // swapped since the look-up
    return false;
  } catch (const FileError& e) {
    if (e.systemCode() == ENOENT) return false;
    reporter_->showError("I/O Error: " + std::to_string(e.systemCode()));
    return false;
  }
  return loadFrom(*file);
}

bool THWJAM::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  rle::MemorySource src(bytes);
  return loadFrom(src);
}

std::vector<std::uint8_t> THWJAM::encodeFile() const {
  const int height = CanvasHeight;
  if (TextureCount < 0 || height < 0 || Headers.size() != static_cast<std::size_t>(TextureCount) ||
      !Canvas || Canvas->width() != kCanvasWidth || Canvas->height() != height)
    throw std::logic_error("The document is not complete");

  const std::size_t headerWords = static_cast<std::size_t>(TextureCount) * 16;
  std::vector<std::uint16_t> words(headerWords + static_cast<std::size_t>(height) * kCanvasWidth);
  for (std::size_t i = 0; i < Headers.size(); ++i) {
    std::uint8_t bytes[THWJAM_HEADER::kSize];
    Headers[i].toBytes(bytes);
    for (int k = 0; k < 16; ++k) words[i * 16 + k] = load16(bytes + 2 * k);
  }
  for (int y = 0; y < height; ++y)
    rowToWords(Canvas->scanLine(y), words.data() + headerWords + static_cast<std::size_t>(y) * kCanvasWidth,
               Canvas->pixelFormat());

  std::vector<std::uint8_t> out(8);
  out.reserve(8 + words.size() * 2 + words.size() / 64);
  const auto magic = static_cast<std::uint32_t>(kJamMagic);
  out[0] = static_cast<std::uint8_t>(magic);
  out[1] = static_cast<std::uint8_t>(magic >> 8);
  out[2] = static_cast<std::uint8_t>(magic >> 16);
  out[3] = static_cast<std::uint8_t>(magic >> 24);
  store16(out.data() + 4, static_cast<std::uint16_t>(TextureCount));
  store16(out.data() + 6, static_cast<std::uint16_t>(CanvasHeight));
  rle::encode(words, out);
  return out;
}

bool THWJAM::SaveToFile(const std::string& fileName) const {
  const std::vector<std::uint8_t> bytes = encodeFile();
  try {
    writeFileAtomically(fileName, bytes);
  } catch (const FileError& e) {
    reporter_->showError(e.what());
    return false;
  }
  return true;
}

int textureAt(const THWJAM& jam, int x, int y) {
  const int count = std::min<int>(jam.TextureCount, static_cast<int>(jam.Headers.size()));
  for (int i = 0; i < count; ++i) {
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(i)];
    const int left = h.left(), top = h.top();
    if (left <= x && x <= left + h.Width && top <= y && y <= top + h.Height) return i;
  }
  return -1;
}

}  // namespace quarvel
