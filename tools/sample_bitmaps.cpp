/*
 * Builds BMP files byte by byte for reader tests and fuzzing. bmpBytes lays out a file from a
 * BmpFile description: the file header, an info header of the chosen size, optional masks, the
 * palette and the pixel data, with the size and offset patched in at the end. rleEncode produces
 * RLE8 and RLE4 streams. paletteVariant and directVariant encode one 13 x 6 sample picture in each
 * pixel layout and pair every file with the picture a reader should make of it. bmpFuzzSeeds
 * renames those variants for use as file names and adds files written by encodeBmp, truncated
 * files and a hand-built RLE8 stream.
 */
#include "tools/sample_bitmaps.h"

#include <bit>

#include "image/bmp_codec.h"

namespace quarvel::samples {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits little-endian; any higher bits of v are dropped.
void put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so the four bytes come out little-endian.
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}
// Overwrites four bytes in place, little-endian, so a field can be patched once the layout is
// known; at + 3 must already lie inside out.
void set32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The sample picture: 13 x 6 pixels (odd, so every kind of row needs padding), a run of equal
// pixels at the start of each row and a changing pattern after it. Its colours have channels
// that are multiples of 16, which every kind of file stores exactly (a reader widens channels of
// fewer than 8 bits again, directVariant).
constexpr int kWidth = 13;
constexpr int kHeight = 6;

// Puts i's low nibble in bits 4-7, its high nibble in bits 12-15 and (i * 7) & 15 in bits 20-23,
// so every channel is a multiple of 16. Example i = 18: 0x20, 0x1000 and 126 & 15 = 14 give
// 0xE01020. An i of 256 or more would spill into bits 16 and up; callers pass indices below 256.
Color sampleColor(int i) {
  return static_cast<Color>((i & 15) << 4) | static_cast<Color>((i >> 4) << 12) |
         static_cast<Color>(((i * 7) & 15) << 20);
}

// Indices in row-major order: the first four columns hold y * 7, which is the equal run; later
// columns hold x * 5 + y * 3. Every value is taken mod colours, e.g. with 16 colours, x 4 and y 1
// give 23 % 16 = 7.
std::vector<std::uint8_t> sampleIndices(int colours) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) out.push_back(static_cast<std::uint8_t>((x < 4 ? y * 7 : x * 5 + y * 3) % colours));
  return out;
}

std::vector<Color> samplePalette(int colours) {
  std::vector<Color> out;
  for (int i = 0; i < colours; ++i) out.push_back(sampleColor(i));
  return out;
}

// The exact picture any palette file must decode to, because the palette entries are these same
// sampleColor values.
Bitmap samplePicture(int colours) {
  Bitmap b(kWidth, kHeight, PixelFormat::Rgb24);
  const auto indices = sampleIndices(colours);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) b.setPixel(x, y, sampleColor(indices[static_cast<std::size_t>(y * kWidth + x)]));
  return b;
}

// One colour as a pixel value under the masks. Channels wider than 8 bits get their low bits
// set, which a reader must drop.
std::uint32_t maskedValue(Color c, const std::array<std::uint32_t, 3>& masks) {
  // Channel k is byte k of the colour and is paired with masks[k]. Masks are taken as contiguous,
  // since only their bit count and lowest set bit are used.
  const std::uint32_t channels[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
  std::uint32_t v = 0;
  for (int k = 0; k < 3; ++k) {
    const int bits = std::popcount(masks[k]);
    // A wider channel is shifted up with ones below it, so 0x40 under 10 bits becomes 0x100 | 3 =
    // 0x103. A narrower one keeps its top bits, so 0x40 under 5 bits becomes 0x08.
    const std::uint32_t value =
        bits >= 8 ? (channels[k] << (bits - 8)) | ((1u << (bits - 8)) - 1) : channels[k] >> (8 - bits);
    v |= value << std::countr_zero(masks[k]);
  }
  return v;
}

// A channel value of fewer than 8 bits as a reader widens it: its bits repeated from the top
// down until 8 are filled (5 bits abcde read as abcdeabc).
std::uint32_t repeatedBits(std::uint32_t value, int bits) {
  std::uint32_t out = 0;
  // Output bit i, counted from the top, takes bit bits - 1 - i % bits of value. Example: 4 bits
  // 1010 give 10101010, which is 0xAA.
  for (int i = 0; i < 8; ++i) out |= ((value >> (bits - 1 - i % bits)) & 1u) << (7 - i);
  return out;
}

// The colour a reader makes of maskedValue(c, masks) as a 24-bit pixel.
Color widenedColor(Color c, const std::array<std::uint32_t, 3>& masks) {
  Color out = 0;
  for (int k = 0; k < 3; ++k) {
    const int bits = std::popcount(masks[k]);
    std::uint32_t channel = (c >> (8 * k)) & 0xFF;
    if (bits < 8) channel = repeatedBits(channel >> (8 - bits), bits);
    out |= channel << (8 * k);
  }
  return out;
}

// Pixel values (palette indices, or raw 16- or 32-bit values, or colours for 24 bits) of a
// picture with rows top to bottom, as the padded rows of a file.
Bytes packRows(const std::vector<std::uint32_t>& values, int bitCount, bool topDown) {
  // A row's bits rounded up to a multiple of 32, in bytes. At 4 bits, 13 * 4 = 52 gives 8 bytes;
  // at 24 bits, 312 gives 40 bytes, of which 39 are used.
  const std::size_t stride = (static_cast<std::size_t>(kWidth) * bitCount + 31) / 32 * 4;
  Bytes out(stride * kHeight, 0);
  for (int r = 0; r < kHeight; ++r) {
    // Bottom-up files store the picture's last row first.
    const int y = topDown ? r : kHeight - 1 - r;
    std::uint8_t* row = out.data() + static_cast<std::size_t>(r) * stride;
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t v = values[static_cast<std::size_t>(y * kWidth + x)];
      if (bitCount < 8) {
        const int perByte = 8 / bitCount;
        // Sub-byte pixels fill each byte from its high bits: at 4 bits, x 1 is shifted by 8 - 4 *
        // 2 = 0 into the low nibble; at 1 bit, x 0 is shifted by 7.
        row[x / perByte] |= static_cast<std::uint8_t>(v << (8 - bitCount * (x % perByte + 1)));
      } else if (bitCount == 24) {
        // Bits 16-23 go first, the same byte order bmpBytes uses for palette entries.
        row[3 * x] = static_cast<std::uint8_t>(v >> 16);
        row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(v);
      } else {
        // 16- and 32-bit values are written little-endian.
        for (int k = 0; k < bitCount / 8; ++k) row[bitCount / 8 * x + k] = static_cast<std::uint8_t>(v >> (8 * k));
      }
    }
  }
  return out;
}

// Width and bit count are always overwritten; the height keeps only its sign, and a negative
// height selects top-down rows. Compression 1 or 2 selects rleEncode (four-bit for 2, rows always
// bottom-up); any other value gets plain packed rows.
BmpVariant paletteVariant(std::string name, int bitCount, int colours, BmpFile f, FilePixelFormat format) {
  const auto indices = sampleIndices(colours);
  f.width = kWidth;
  f.height = f.height < 0 ? -kHeight : kHeight;
  f.bitCount = static_cast<std::uint16_t>(bitCount);
  f.palette = samplePalette(colours);
  if (f.compression == 1 || f.compression == 2)
    f.pixelData = rleEncode(indices, kWidth, f.compression == 2, false);
  else
    f.pixelData = packRows(std::vector<std::uint32_t>(indices.begin(), indices.end()), bitCount, f.height < 0);
  return {std::move(name), bmpBytes(f), format, samplePicture(colours)};
}

// A file of the sample picture's colours; the picture it holds has them as a reader widens them
// (a 5-6-5 one is read as pixel words, whose colours are the sample's own).
BmpVariant directVariant(std::string name, int bitCount, BmpFile f, FilePixelFormat format) {
  // The expected picture starts as the sample colours; each pixel is replaced below unless the
  // file is 5-6-5.
  const Bitmap colours = samplePicture(256);
  Bitmap picture = colours;
  std::vector<std::uint32_t> values;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Color c = colours.pixel(x, y);
      // These 8-bit masks make widenedColor return the colour unchanged, which is what the 24-bit
      // files and the plain 32-bit files expect.
      std::array<std::uint32_t, 3> masks = {0xFF, 0xFF00, 0xFF0000};  // 8 bits each
      if (bitCount == 24) {
        values.push_back(c);
      } else if (f.compression == 3) {
        masks = f.masks;
        values.push_back(maskedValue(c, masks));
      } else if (bitCount == 16) {
        // Without bit fields, a 16-bit file is taken as 5-5-5.
        masks = {0x7C00, 0x03E0, 0x001F};
        values.push_back(maskedValue(c, masks));
      } else {
        // The masks are given with the first channel at bits 16-23, to match the 24-bit byte
        // order. masks itself keeps its 8-bit values, so the expected colour stays exact.
        values.push_back(0xAB000000u | maskedValue(c, {0xFF0000, 0xFF00, 0xFF}));  // the unused byte is ignored
      }
      // Only Rgb565 files are compared with the sample's own colours; every other kind is compared
      // with the colours as widened.
      if (format != FilePixelFormat::Rgb565) picture.setPixel(x, y, widenedColor(c, masks));
    }
  f.width = kWidth;
  f.height = f.height < 0 ? -kHeight : kHeight;
  f.bitCount = static_cast<std::uint16_t>(bitCount);
  f.pixelData = packRows(values, bitCount, f.height < 0);
  return {std::move(name), bmpBytes(f), format, picture};
}

// A 12-byte size selects the core layout in bmpBytes: 16-bit dimensions, no compression field and
// 3-byte palette entries.
BmpFile withHeader(std::uint32_t headerSize) {
  BmpFile f;
  f.headerSize = headerSize;
  return f;
}

// Only the sign matters; each variant replaces -1 with -kHeight.
BmpFile topDown(BmpFile f) {
  f.height = -1;
  return f;
}

BmpFile compressed(std::uint32_t compression, BmpFile f = {}) {
  f.compression = compression;
  return f;
}

// Compression 3. With a 40-byte header the masks are written after it; from 52 bytes up, bmpBytes
// writes them inside the header.
BmpFile bitFields(std::array<std::uint32_t, 3> masks, std::uint32_t headerSize = 40) {
  BmpFile f = compressed(3, withHeader(headerSize));
  f.masks = masks;
  f.masksAfterHeader = headerSize == 40;
  return f;
}

}  // namespace

Bytes bmpBytes(const BmpFile& f) {
  // The 14-byte file header; its size and offset fields stay zero until bytes 2 and 10 are patched
  // at the end.
  Bytes out = {'B', 'M'};
  put32(out, 0);  // file size, set below
  put32(out, 0);
  put32(out, 0);  // pixel offset, set below
  const std::size_t header = out.size();
  put32(out, f.headerSize);
  // A core header has only 16-bit width, height, planes and bit count.
  if (f.headerSize == 12) {
    put16(out, static_cast<std::uint32_t>(f.width));
    put16(out, static_cast<std::uint32_t>(f.height));
    put16(out, 1);
    put16(out, f.bitCount);
  } else {
    put32(out, static_cast<std::uint32_t>(f.width));
    put32(out, static_cast<std::uint32_t>(f.height));
    put16(out, 1);
    put16(out, f.bitCount);
    put32(out, f.compression);
    put32(out, static_cast<std::uint32_t>(f.pixelData.size()));
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    // The colours-used field gets the palette size only when the palette is shorter than
    // 2^bitCount; an explicit colorsUsed wins. With 20 entries at 8 bits it gets 20; with 256
    // entries it gets 0.
    const bool shortPalette = !f.palette.empty() && f.bitCount <= 8 && f.palette.size() < (std::size_t{1} << f.bitCount);
    put32(out, f.colorsUsed.value_or(shortPalette ? static_cast<std::uint32_t>(f.palette.size()) : 0));
    put32(out, 0);
    if (f.headerSize >= 52)
      for (std::uint32_t m : f.masks) put32(out, m);
    if (f.headerSize >= 56) put32(out, 0);             // no alpha
    if (f.headerSize >= 108) put32(out, 0x73524742);   // 'sRGB'
    // Pads the header with zeros up to headerSize, which completes the 108- and 124-byte layouts.
    out.resize(header + f.headerSize, 0);
  }
  if (f.masksAfterHeader)
    for (std::uint32_t m : f.masks) put32(out, m);
  // Palette entries are 3 bytes under a core header and 4 bytes otherwise.
  for (Color c : f.palette) {
    out.insert(out.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
    if (f.headerSize != 12) out.push_back(0);
  }
  // A larger pixelOffset leaves a zero gap before the pixels. A smaller one is stored as given
  // while the pixels still follow the palette.
  const std::uint32_t offset = f.pixelOffset.value_or(static_cast<std::uint32_t>(out.size()));
  if (offset > out.size()) out.resize(offset, 0);
  set32(out, 10, offset);
  out.insert(out.end(), f.pixelData.begin(), f.pixelData.end());
  // Written last, so the size counts every byte, the pixels included.
  set32(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

// "24-bit" and "5-6-5" go through encodeBmp; every other kind is built here with all-zero pixels.
// A kind not named below keeps BmpFile's default bit count.
Bytes blankBmp(const std::string& kind, int width, int height) {
  if (kind == "24-bit") return encodeBmp(Bitmap(width, height, PixelFormat::Rgb24));
  if (kind == "5-6-5") return encodeBmp(Bitmap(width, height, PixelFormat::Rgb565));
  BmpFile f;
  f.width = width;
  f.height = height;
  if (kind == "5-5-5") f.bitCount = 16;
  if (kind == "32-bit") f.bitCount = 32;
  if (kind == "palette") {
    f.bitCount = 8;
    // One palette entry, so bmpBytes records a colours-used count of 1.
    f.palette = {0};
  }
  const std::size_t stride = (static_cast<std::size_t>(width) * f.bitCount + 31) / 32 * 4;
  f.pixelData = Bytes(stride * static_cast<std::size_t>(height), 0);
  return bmpBytes(f);
}

// The height is indices.size() / width, and any incomplete last row is dropped. Rows go bottom-up
// unless topDown is set. In four-bit mode an encoded run repeats its index in both nibbles.
Bytes rleEncode(const std::vector<std::uint8_t>& indices, int width, bool four, bool topDown) {
  const int height = static_cast<int>(indices.size()) / width;
  Bytes out;
  auto packed = [four](std::uint8_t index) { return four ? static_cast<std::uint8_t>(index << 4 | index) : index; };
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* row = indices.data() + static_cast<std::size_t>(topDown ? r : height - 1 - r) * width;
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      if (run >= 2) {
        out.insert(out.end(), {static_cast<std::uint8_t>(run), packed(row[x])});
        x += run;
        continue;
      }
      // Pixels that differ from their right neighbour go into one absolute run (three or
      // more of them; fewer are single encoded runs).
      int n = 1;
      while (x + n < width && n < 255 && (x + n + 1 >= width || row[x + n] != row[x + n + 1])) ++n;
      // Absolute mode needs a count of at least 3, because an escape byte of 0 followed by 0, 1 or
      // 2 means end of line, end of bitmap or delta.
      if (n < 3) {
        for (int k = 0; k < n; ++k) out.insert(out.end(), {1, packed(row[x + k])});
      } else {
        out.insert(out.end(), {0, static_cast<std::uint8_t>(n)});
        const std::size_t start = out.size();
        for (int k = 0; k < n; ++k) {
          if (!four)
            out.push_back(row[x + k]);
          else if (k % 2 == 0)
            out.push_back(static_cast<std::uint8_t>(row[x + k] << 4));
          else
            out.back() |= row[x + k];
        }
        // Absolute data is padded to an even byte count: at four bits, 5 pixels take 3 bytes and
        // get one pad byte, while 3 pixels take 2 and get none.
        if ((out.size() - start) % 2) out.push_back(0);
      }
      x += n;
    }
    // End of line.
    out.insert(out.end(), {0, 0});
  }
  // End of bitmap.
  out.insert(out.end(), {0, 1});
  return out;
}

// The order is relied on: bmpFuzzSeeds takes entry 6 as the RLE8 file.
std::vector<BmpVariant> bmpVariants() {
  using F = FilePixelFormat;
  std::vector<BmpVariant> v;
  v.push_back(paletteVariant("1-bit palette", 1, 2, {}, F::Other));
  v.push_back(paletteVariant("4-bit palette", 4, 16, {}, F::Other));
  v.push_back(paletteVariant("8-bit palette", 8, 256, {}, F::Other));
  v.push_back(paletteVariant("8-bit short palette", 8, 20, {}, F::Other));
  v.push_back(paletteVariant("8-bit palette top-down", 8, 256, topDown({}), F::Other));
  v.push_back(paletteVariant("4-bit palette core header", 4, 16, withHeader(12), F::Other));
  v.push_back(paletteVariant("8-bit RLE8", 8, 256, compressed(1), F::Other));
  v.push_back(paletteVariant("4-bit RLE4", 4, 16, compressed(2), F::Other));
  v.push_back(paletteVariant("4-bit RLE4 V5 header", 4, 16, compressed(2, withHeader(124)), F::Other));
  v.push_back(directVariant("16-bit 5-5-5", 16, {}, F::Other));
  v.push_back(directVariant("16-bit 5-5-5 bit fields 56-byte header", 16, bitFields({0x7C00, 0x03E0, 0x001F}, 56),
                            F::Other));
  v.push_back(directVariant("16-bit 5-6-5", 16, bitFields({0xF800, 0x07E0, 0x001F}), F::Rgb565));
  v.push_back(directVariant("16-bit 5-6-5 V5 header", 16, bitFields({0xF800, 0x07E0, 0x001F}, 124), F::Rgb565));
  // The first channel's mask sits in the low bits here.
  v.push_back(directVariant("16-bit 5-6-5 blue high", 16, bitFields({0x001F, 0x07E0, 0xF800}), F::Rgb565));
  v.push_back(directVariant("16-bit 4-4-4 bit fields 52-byte header", 16, bitFields({0x0F00, 0x00F0, 0x000F}, 52),
                            F::Other));
  v.push_back(directVariant("16-bit 4-4-4 bit fields V4 header", 16, bitFields({0x0F00, 0x00F0, 0x000F}, 108),
                            F::Other));
  v.push_back(directVariant("24-bit", 24, {}, F::Rgb24));
  v.push_back(directVariant("24-bit top-down", 24, topDown({}), F::Rgb24));
  v.push_back(directVariant("24-bit V4 header", 24, withHeader(108), F::Rgb24));
  v.push_back(directVariant("24-bit core header", 24, withHeader(12), F::Rgb24));
  v.push_back(directVariant("32-bit", 32, {}, F::Other));
  v.push_back(directVariant("32-bit top-down", 32, topDown({}), F::Other));
  v.push_back(directVariant("32-bit bit fields", 32, bitFields({0xFF0000, 0xFF00, 0xFF}), F::Other));
  v.push_back(directVariant("32-bit 10-10-10 bit fields V5 header", 32,
                            bitFields({0x3FF00000, 0x000FFC00, 0x000003FF}, 124), F::Other));
  return v;
}

// Spaces become hyphens so the names can serve as file names.
std::vector<std::pair<std::string, Bytes>> bmpFuzzSeeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  for (const BmpVariant& v : bmpVariants()) {
    std::string name = v.name;
    for (char& c : name)
      if (c == ' ') c = '-';
    seeds.emplace_back(name, v.bytes);
  }

  Bitmap picture = samplePicture(256);
  seeds.emplace_back("written-24-bit", encodeBmp(picture));
  // The same picture is converted and written again in the 5-6-5 format.
  picture.setPixelFormat(PixelFormat::Rgb565);
  seeds.emplace_back("written-5-6-5", encodeBmp(picture));

  // Cuts 9 bytes off the end of the RLE8 file, so its stream ends early.
  const Bytes whole = bmpVariants()[6].bytes;  // RLE8
  seeds.emplace_back("truncated-rle8", Bytes(whole.begin(), whole.end() - 9));
  const Bytes plain = encodeBmp(Bitmap(7, 3, PixelFormat::Rgb24));
  seeds.emplace_back("truncated-pixels", Bytes(plain.begin(), plain.end() - 5));
  // Keeps only the first 54 bytes, the room of a 14-byte file header and a 40-byte info header, so
  // no pixels remain.
  seeds.emplace_back("header-only", Bytes(plain.begin(), plain.begin() + 54));

  // An RLE8 stream with every code: encoded run, absolute run with padding, delta, end of line.
  BmpFile delta;
  // 8 x 3 with a four-colour palette, so bmpBytes records 4 colours used.
  delta.width = 8;
  delta.height = 3;
  delta.bitCount = 8;
  delta.compression = 1;
  delta.palette = samplePalette(4);
  delta.pixelData = {3, 1, 0, 3, 2, 3, 1, 0, 0, 2, 2, 1, 0, 0, 0, 4, 0, 1, 2, 3, 0, 0, 0, 1};
  seeds.emplace_back("rle8-delta", bmpBytes(delta));
  return seeds;
}

}  // namespace quarvel::samples
