/*
 * Decodes and encodes Windows bitmap files held wholly in memory. decodeBmp has readLayout parse
 * and check the file and info headers into a Layout, refusing with BitmapFileError anything out of
 * range before the result is allocated. It then picks the result's pixel format, reads the
 * palette, sizes the Bitmap and passes the bytes from the pixel data offset to decodeRle or
 * decodeUncompressed, which place each file row bottom-up or top-down. decodeRow copies 24-bit and
 * matching 5-6-5 rows, and widens bit-field channels through Channel tables built once per file.
 * encodeBmp writes the reverse: a 40-byte info header, 5-6-5 masks when needed, and rows
 * bottom-up.
 */
#include "image/bmp_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace quarvel {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
// Compression codes as the info header stores them; anything above kBiBitfields is refused in
// readLayout.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5;
// The masks encodeBmp writes for 16-bit pictures; pixelFormatOf checks only the green one to keep
// 16-bit output.
constexpr std::uint32_t kMask565[3] = {0xF800, 0x07E0, 0x001F};
// The layout a 16-bit file without bit fields is read with.
constexpr std::uint32_t kMask555[3] = {0x7C00, 0x03E0, 0x001F};

// Every check in the reader fails through here, so callers see one exception type.
[[noreturn]] void refuse(const std::string& why) { throw BitmapFileError(why); }

// Little-endian reads; callers must ensure the 2 or 4 bytes lie inside the file.
std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Writes only the low 16 bits of v, which lets store32 call it for both halves.
void store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void store32(std::uint8_t* p, std::uint32_t v) {
  store16(p, v);
  store16(p + 2, v >> 16);
}

// 16 bytes hold "0x", at most 8 hex digits and the terminator.
std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// One colour channel of a bit-field pixel, brought to 8 bits. A narrower channel repeats its bits
// downwards (5 bits abcde become abcdeabc), so that full scale stays full scale and zero stays
// zero; a wider one keeps its top 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Indexed by the channel's raw value, so 128 entries cover up to 7 bits; for 0 or 8+ bits it
  // stays all zero.
  std::array<std::uint8_t, 128> widened{};  // for channels of 1 to 7 bits

  // A zero mask (a file without bit fields) reads as 0.
  explicit Channel(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {
    // A zero mask gives bits 0 and v 0, which reads widened[0], still 0.
    if (bits == 0 || bits >= 8) return;
    for (std::uint32_t v = 0; v < (1u << bits); ++v) {
      std::uint32_t out = 0;
      // For 5 bits and v = 22 (10110): filled 0 gives v << 3 = 10110000, filled 5 gives v >> 2 =
      // 101, so out = 10110101 = 181; v = 31 gives 248 | 7 = 255.
      for (int filled = 0; filled < 8; filled += bits) out |= filled + bits <= 8 ? v << (8 - bits - filled) : v >> (filled + bits - 8);
      widened[v] = static_cast<std::uint8_t>(out);
    }
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel & mask) >> shift;
    // A 10-bit value 0x3FF shifts right by 2 to 0xFF; an 8-bit channel shifts by 0.
    return bits >= 8 ? static_cast<std::uint8_t>(v >> (bits - 8)) : widened[v];
  }
};

bool contiguous(std::uint32_t mask) {
  // Shifting the mask down to bit 0 leaves a run of ones only if it was contiguous, and a run plus
  // one is a power of two: 0x07E0 gives 0x3F + 1 = 0x40, while 0x0500 gives 5 + 1 = 6. The 64-bit
  // width keeps 0xFFFFFFFF + 1 from wrapping.
  return std::has_single_bit((std::uint64_t{mask} >> std::countr_zero(mask)) + 1);
}

void checkMasks(const std::uint32_t (&m)[3], int bitCount) {
  // 64-bit so that a 32-bit pixel yields 0xFFFFFFFF without shifting a 32-bit value by 32.
  const std::uint64_t inPixel = (std::uint64_t{1} << bitCount) - 1;
  // Each mask must be nonzero, one contiguous run and inside the pixel, and no two may share a
  // bit; this keeps a narrow channel's value below 128 for Channel's table.
  const bool sound = std::all_of(std::begin(m), std::end(m),
                                 [&](std::uint32_t v) { return v != 0 && contiguous(v) && (v & ~inPixel) == 0; }) &&
                     (m[0] & m[1]) == 0 && (m[0] & m[2]) == 0 && (m[1] & m[2]) == 0;
  if (!sound)
    refuse("Invalid colour masks (red " + hex(m[0]) + ", green " + hex(m[1]) + ", blue " + hex(m[2]) + ").");
}

const char* compressionName(std::uint32_t c) {
  switch (c) {
    case kBiRle8: return "RLE8";
    case kBiRle4: return "RLE4";
    case kBiBitfields: return "bit fields";
    // Also names kBiRgb; callers pass only codes up to kBiBitfields.
    default: return "no compression";
  }
}

bool sameMasks(const std::uint32_t (&a)[3], const std::uint32_t (&b)[3]) { return std::equal(a, a + 3, b); }

// What a file header and its info header say, checked as far as they can be on their own.
struct Layout {
  // width and rows are positive after readLayout; rows is the absolute height and topDown records
  // its sign.
  int width = 0;
  int rows = 0;
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  // Zero unless the file has bit fields or 16 bits per pixel.
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t paletteAt = 0;      // where the colour table starts
  std::size_t paletteSize = 0;    // entries the file holds
  std::size_t paletteEntry = 4;   // bytes per entry (3 under a core header)
  std::size_t pixelsAt = 0;
};

// Bytes of one stored row: padded to four bytes.
std::uint64_t rowStride(const Layout& l) { return (static_cast<std::uint64_t>(l.width) * l.bitCount + 31) / 32 * 4; }

Layout readLayout(std::span<const std::uint8_t> file, std::size_t maxPixels) {
  // 18 bytes: the file header plus the info header's size field.
  if (file.size() < kFileHeaderSize + 4) refuse("The file is too short for a bitmap.");
  if (!hasBmpSignature(file)) refuse("This is not a Windows bitmap file.");
  const std::uint8_t* f = file.data();
  Layout l;
  // Checked against the file size only at the end of readLayout.
  l.pixelsAt = load32(f + 10);

  const std::uint32_t headerSize = load32(f + 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    refuse("Unsupported bitmap header (" + std::to_string(headerSize) + " bytes).");
  if (file.size() < kFileHeaderSize + headerSize) refuse("The file ends inside the bitmap header.");
  const std::uint8_t* h = f + kFileHeaderSize;

  std::int64_t width, height;
  std::uint32_t colorsUsed = 0;
  // The core header has 16-bit unsigned sizes and no compression or colour count, so compression
  // stays kBiRgb and the palette is full.
  if (headerSize == 12) {
    width = load16(h + 4);
    height = load16(h + 6);
    l.bitCount = load16(h + 10);
    l.paletteEntry = 3;
  } else {
    // Read as signed so that a negative height marks top-down rows.
    width = static_cast<std::int32_t>(load32(h + 4));
    height = static_cast<std::int32_t>(load32(h + 8));
    l.bitCount = load16(h + 14);
    l.compression = load32(h + 16);
    colorsUsed = load32(h + 32);
  }

  if (l.compression == kBiJpeg) refuse("JPEG-compressed bitmaps are not supported.");
  if (l.compression == kBiPng) refuse("PNG-compressed bitmaps are not supported.");
  if (l.compression > kBiBitfields) refuse("Unsupported bitmap compression (" + std::to_string(l.compression) + ").");
  const int bits = l.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    refuse("Unsupported number of bits per pixel (" + std::to_string(bits) + ").");
  // Palette sizes match only their own RLE kind, and bit fields only 16 or 32 bits.
  const bool fits = l.compression == kBiRgb || (l.compression == kBiRle8 && bits == 8) ||
                    (l.compression == kBiRle4 && bits == 4) ||
                    (l.compression == kBiBitfields && (bits == 16 || bits == 32));
  if (!fits)
    refuse(std::string("The compression (") + compressionName(l.compression) + ") does not fit " +
           std::to_string(bits) + " bits per pixel.");

  if (width <= 0) refuse("Invalid bitmap width (" + std::to_string(width) + ").");
  // Its negation would not fit the int that rows is cast to below.
  if (height == INT32_MIN) refuse("Invalid bitmap height (" + std::to_string(height) + ").");
  l.topDown = height < 0;
  const std::int64_t rows = height < 0 ? -height : height;
  // Both factors are below 2^31, so the 64-bit product cannot overflow; this limit holds before
  // the Bitmap is allocated.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows) > maxPixels)
    refuse("The bitmap is too large (" + std::to_string(width) + " x " + std::to_string(rows) +
           " pixels; at most " + std::to_string(maxPixels) + " are read).");
  l.width = static_cast<int>(width);
  l.rows = static_cast<int>(rows);

  std::size_t afterHeader = kFileHeaderSize + headerSize;
  if (l.compression == kBiBitfields) {
    // A plain info header is followed by the three masks; the longer ones hold them.
    const std::uint8_t* m = h + 40;
    // The 52-byte and longer headers hold the masks at the same offset 40, inside bytes already
    // checked.
    if (headerSize == 40) {
      if (file.size() < afterHeader + 12) refuse("The file ends inside the colour masks.");
      afterHeader += 12;
    }
    for (int i = 0; i < 3; ++i) l.masks[i] = load32(m + 4 * i);
    checkMasks(l.masks, bits);
  } else if (bits == 16) {
    // Without bit fields a 16-bit file is read as 5-5-5.
    std::copy(kMask555, kMask555 + 3, l.masks);
  }

  if (bits <= 8) {
    const std::size_t full = std::size_t{1} << bits;
    // With 8 bits, a colour count of 16 gives 16 entries and 1000 gives 256; indices past the
    // count read black.
    l.paletteSize = colorsUsed == 0 ? full : std::min<std::size_t>(colorsUsed, full);
    l.paletteAt = afterHeader;
    // paletteAt is within the file after the header check, so the subtraction cannot wrap.
    if (file.size() - l.paletteAt < l.paletteSize * l.paletteEntry)
      refuse("The colour table runs past the end of the file.");
  }

  if (l.pixelsAt > file.size())
    refuse("The pixel data offset (" + std::to_string(l.pixelsAt) + ") lies outside the file.");
  // An uncompressed file must hold every byte its size implies, before the picture is made.
  const bool rle = l.compression == kBiRle8 || l.compression == kBiRle4;
  // Width 3 at 24 bits gives 9 bytes padded to 12, so 2 rows need 24 bytes; RLE streams have no
  // fixed size and are checked read by read in decodeRle.
  if (!rle && rowStride(l) * static_cast<std::uint64_t>(l.rows) > file.size() - l.pixelsAt)
    refuse("The file ends inside the pixel data.");
  return l;
}

FilePixelFormat pixelFormatOf(const Layout& l) {
  if (l.bitCount == 24) return FilePixelFormat::Rgb24;
  // A 16-bit bit-field file with green at 0x07E0 becomes 5-6-5 output even if red and blue sit
  // elsewhere; decodeRow repacks that case.
  if (l.bitCount == 16 && l.compression == kBiBitfields && l.masks[1] == kMask565[1]) return FilePixelFormat::Rgb565;
  return FilePixelFormat::Other;
}

// Human-readable encoding for the result's info, named from the checked layout.
std::string encodingOf(const Layout& l) {
  const std::string bits = std::to_string(l.bitCount) + "-bit";
  if (l.bitCount <= 8) {
    std::string s = bits + " palette";
    if (l.compression != kBiRgb) s += std::string(", ") + compressionName(l.compression);
    return s;
  }
  if (l.bitCount == 16 && sameMasks(l.masks, kMask565)) return bits + " 5-6-5";
  if (l.bitCount == 16 && sameMasks(l.masks, kMask555)) return bits + " 5-5-5";
  if (l.compression == kBiBitfields)
    return bits + " bit fields (red " + hex(l.masks[0]) + ", green " + hex(l.masks[1]) + ", blue " + hex(l.masks[2]) + ")";
  return bits;
}

// Colours of the palette as the bytes of a 24-bit pixel (blue, green, red); entries the file
// does not hold stay black.
using Palette = std::array<std::array<std::uint8_t, 3>, 256>;

// Entries are stored blue, green, red; the fourth byte of 4-byte entries is skipped. readLayout
// has checked every entry lies in the file.
Palette readPalette(std::span<const std::uint8_t> file, const Layout& l) {
  Palette p{};
  for (std::size_t i = 0; i < l.paletteSize; ++i) {
    const std::uint8_t* e = file.data() + l.paletteAt + i * l.paletteEntry;
    p[i] = {e[0], e[1], e[2]};
  }
  return p;
}

// Any index up to 255 stays inside the 256-entry palette.
void putIndex(std::uint8_t* row, int x, const Palette& palette, unsigned index) {
  std::memcpy(row + 3 * x, palette[index].data(), 3);
}

// One uncompressed file row into one row of the result.
// The three channels of a bit-field file, made once for all its rows.
struct Channels {
  // Built for every uncompressed file, but used only by the bit-field path of decodeRow.
  explicit Channels(const Layout& l) : red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]) {}
  Channel red, green, blue;
};

void decodeRow(const std::uint8_t* in, std::uint8_t* out, const Layout& l, const Palette& palette,
               const Channels& channels, FilePixelFormat format) {
  const int w = l.width;
  switch (l.bitCount) {
    case 1:
    case 4:
    case 8: {
      // For 4 bits, perByte is 2 and x = 3 gives shift 0: the low nibble of in[1]; the leftmost
      // pixel sits in the high bits.
      const int perByte = 8 / l.bitCount;
      const unsigned low = (1u << l.bitCount) - 1;
      for (int x = 0; x < w; ++x) {
        const int shift = 8 - l.bitCount * (x % perByte + 1);
        putIndex(out, x, palette, (in[x / perByte] >> shift) & low);
      }
      return;
    }
    case 24:
      // The file's blue, green, red bytes are already the Rgb24 layout.
      std::memcpy(out, in, static_cast<std::size_t>(w) * 3);
      return;
    default:
      break;
  }
  // All three masks equal 5-6-5, so the little-endian words are kept as they are.
  if (format == FilePixelFormat::Rgb565 && sameMasks(l.masks, kMask565)) {
    std::memcpy(out, in, static_cast<std::size_t>(w) * 2);
    return;
  }
  // Plain 32-bit pixels are blue, green, red and one byte that is dropped.
  if (l.bitCount == 32 && l.compression == kBiRgb) {
    for (int x = 0; x < w; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
    return;
  }
  const Channel &red = channels.red, &green = channels.green, &blue = channels.blue;
  const int step = l.bitCount / 8;
  for (int x = 0; x < w; ++x) {
    const std::uint32_t v = step == 2 ? load16(in + 2 * x) : load32(in + 4 * x);
    // The channels are widened to 8 bits first and then packed back by ColorTo565.
    if (format == FilePixelFormat::Rgb565) {
      // A 5-6-5 picture with its red and blue elsewhere: the same colours in our word layout.
      const Color c = red(v) | (green(v) << 8) | (static_cast<Color>(blue(v)) << 16);
      store16(out + 2 * x, ColorTo565(c));
    } else {
      // Blue, green, red byte order as in a 24-bit row.
      out[3 * x] = blue(v);
      out[3 * x + 1] = green(v);
      out[3 * x + 2] = red(v);
    }
  }
}

void decodeUncompressed(std::span<const std::uint8_t> data, const Layout& l, const Palette& palette,
                        FilePixelFormat format, Bitmap& out) {
  // readLayout has checked that stride times rows bytes follow the data offset.
  const std::uint64_t stride = rowStride(l);
  const Channels channels(l);
  for (int r = 0; r < l.rows; ++r) {
    // In a bottom-up file, file row 0 is the picture's last line.
    const int y = l.topDown ? r : l.rows - 1 - r;
    decodeRow(data.data() + static_cast<std::size_t>(r) * stride, out.scanLine(y), l, palette, channels, format);
  }
}

// pos stays at most data.size(), x at most width and r at most rows; runs are checked against
// these before any write.
void decodeRle(std::span<const std::uint8_t> data, const Layout& l, const Palette& palette, Bitmap& out) {
  const bool four = l.compression == kBiRle4;
  std::size_t pos = 0;
  int x = 0, r = 0;  // r counts file rows, in the file's order
  auto row = [&] { return out.scanLine(l.topDown ? r : l.rows - 1 - r); };
  auto need = [&](std::size_t n) {
    // Compared against the bytes left, so pos + n cannot overflow.
    if (data.size() - pos < n) refuse("The file ends inside the RLE data.");
  };
  auto startRun = [&](std::size_t count) {
    if (r >= l.rows) refuse("The RLE data goes past the end of the picture.");
    // width - x is never negative because runs and deltas keep x at most width.
    if (count > static_cast<std::size_t>(l.width - x)) refuse("An RLE run goes past the end of a row.");
  };

  for (;;) {
    // A stream that stops after its last row without an end code is still accepted.
    if (data.size() - pos < 2 && r >= l.rows) return;  // every row is there; the end code is missing
    need(2);
    const std::size_t count = data[pos];
    const std::uint8_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      // An encoded run: one index, or for RLE4 two that alternate.
      startRun(count);
      std::uint8_t* p = row();
      for (std::size_t i = 0; i < count; ++i, ++x)
        putIndex(p, x, palette, four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        // r may reach rows here, after which any further run is refused.
        if (r >= l.rows) refuse("The RLE data goes past the end of the picture.");
        ++r;
        x = 0;
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta: move right and down
        need(2);
        const int dx = data[pos], dy = data[pos + 1];
        pos += 2;
        // dx and dy are 0 to 255; x may land exactly on width and r on rows.
        if (dx > l.width - x || dy > l.rows - r) refuse("An RLE delta moves outside the picture.");
        x += dx;
        r += dy;
        break;
      }
      default: {  // an absolute run of value indices, padded to a 16-bit boundary
        const std::size_t n = value;
        const std::size_t bytes = four ? (n + 1) / 2 : n;
        // For RLE4, n = 5 takes 3 bytes and is padded to 4.
        need(bytes + bytes % 2);
        startRun(n);
        std::uint8_t* p = row();
        for (std::size_t i = 0; i < n; ++i, ++x)
          putIndex(p, x, palette, four ? (i % 2 ? data[pos + i / 2] & 0x0F : data[pos + i / 2] >> 4) : data[pos + i]);
        pos += bytes + bytes % 2;
      }
    }
  }
}

}  // namespace

bool hasBmpSignature(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

LoadedBitmap decodeBmp(std::span<const std::uint8_t> file, std::size_t maxPixels) {
  // The layout is fully checked before the palette is read or the picture allocated.
  const Layout l = readLayout(file, maxPixels);
  const FilePixelFormat format = pixelFormatOf(l);
  const Palette palette = readPalette(file, l);

  LoadedBitmap result;
  result.info = {l.width, l.rows, format, l.bitCount, encodingOf(l)};
  // Only 5-6-5 files keep 16-bit pixels; every other file becomes 24-bit.
  result.bitmap = Bitmap(l.width, l.rows, format == FilePixelFormat::Rgb565 ? PixelFormat::Rgb565 : PixelFormat::Rgb24);
  // Valid because readLayout refused any offset past the end of the file.
  const auto data = file.subspan(l.pixelsAt);
  if (l.compression == kBiRle8 || l.compression == kBiRle4)
    decodeRle(data, l, palette, result.bitmap);
  else
    decodeUncompressed(data, l, palette, format, result.bitmap);
  return result;
}

std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap) {
  const int w = bitmap.width(), h = bitmap.height();
  if (w <= 0) throw BitmapFileError("A bitmap file needs at least one column of pixels.");
  const bool is565 = bitmap.pixelFormat() == PixelFormat::Rgb565;
  const std::uint32_t bitCount = is565 ? 16 : 24;
  // The same four-byte padding as rowStride: width 3 at 24 bits gives 12 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(w) * bitCount + 31) / 32 * 4;
  const std::uint64_t dataSize = stride * static_cast<std::uint64_t>(h);
  // 14 + 40 = 54 bytes, plus 12 for the masks in the 16-bit case.
  const std::uint32_t offBits = static_cast<std::uint32_t>(kFileHeaderSize) + 40 + (is565 ? 12 : 0);
  // The file size field is 32 bits.
  if (offBits + dataSize > UINT32_MAX) throw BitmapFileError("The bitmap is too large for a bitmap file.");

  // Zero-filled, so row padding and every header field not written below stay zero.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(offBits + dataSize), 0);
  std::uint8_t* f = out.data();
  f[0] = 'B';
  f[1] = 'M';
  // Bytes 6 to 9 are reserved and stay zero.
  store32(f + 2, static_cast<std::uint32_t>(out.size()));
  store32(f + 10, offBits);
  std::uint8_t* i = f + kFileHeaderSize;
  store32(i, 40);
  store32(i + 4, static_cast<std::uint32_t>(w));
  store32(i + 8, static_cast<std::uint32_t>(h));  // positive: rows bottom-up
  store16(i + 12, 1);                             // planes
  store16(i + 14, bitCount);
  store32(i + 16, is565 ? kBiBitfields : kBiRgb);
  // The padded pixel data size, below UINT32_MAX by the check above.
  store32(i + 20, static_cast<std::uint32_t>(dataSize));
  if (is565)
    for (int k = 0; k < 3; ++k) store32(i + 40 + 4 * k, kMask565[k]);

  // Our pixel rows are already laid out as the file's (blue, green, red bytes, or
  // little-endian words); only their order and padding differ.
  for (int r = 0; r < h; ++r)
    std::memcpy(f + offBits + static_cast<std::size_t>(r) * stride, bitmap.scanLine(h - 1 - r), bitmap.bytesPerLine());
  return out;
}

}  // namespace quarvel
