/*
 * Builds PNG files from PngFile descriptions: each pixel's samples are packed into filtered
 * scanlines (plain or in the seven Adam7 passes), compressed with zlib, cut into IDAT chunks and
 * wrapped with IHDR, optional extra, PLTE and tRNS chunks and IEND, each with its checksum.
 * variant() fills a PngFile from a 13 x 6 design in one colour type and bit depth and builds
 * alongside it the 24-bit picture a reader must return. pngVariants() lists every kind,
 * pngVariant() looks one up by name in a list built on its first call, and pngFuzzSeeds() adds the
 * writer's own output and damaged or unusual files.
 */
#include "tools/sample_pngs.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "image/png_codec.h"

namespace quarvel::samples {

namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG stores lengths, sizes and checksums most significant byte first.
void put32be(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Colour types 2, 4 and 6 hold 3, 2 and 4 samples per pixel; grey (0), palette (3) and any other
// value hold one.
int channelCount(std::uint8_t colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// The rows of one (sub)image, each behind its filter byte 0: every width-th pixel from (x0, y0)
// on, in steps of dx and dy.
void appendRows(const PngFile& f, std::uint32_t x0, std::uint32_t y0, std::uint32_t dx, std::uint32_t dy,
                Bytes& out) {
  const int n = channelCount(f.colorType);
  for (std::uint32_t y = y0; y < f.height; y += dy) {
    // A pass whose first column lies past the width has no pixels, so it adds no rows and not even
    // filter bytes; for example, in a 3-pixel-wide image the passes starting at x = 4 give
    // nothing.
    if (x0 >= f.width) return;
    out.push_back(0);
    std::uint32_t bits = 0;
    int used = 0;
    for (std::uint32_t x = x0; x < f.width; x += dx)
      for (int c = 0; c < n; ++c) {
        // at() throws std::out_of_range when samples holds fewer values than width x height x
        // channels.
        const std::uint16_t v = f.samples.at((static_cast<std::size_t>(y) * f.width + x) * n + c);
        if (f.bitDepth == 16) {
          out.push_back(static_cast<std::uint8_t>(v >> 8));
          out.push_back(static_cast<std::uint8_t>(v));
        } else if (f.bitDepth == 8) {
          out.push_back(static_cast<std::uint8_t>(v));
        } else {
          // Samples under 8 bits enter from the right, so the first sample ends up in the byte's
          // high bits; 1, 2 and 4 all divide 8, so used reaches 8 exactly.
          bits = bits << f.bitDepth | v;
          used += f.bitDepth;
          if (used == 8) out.push_back(static_cast<std::uint8_t>(bits)), bits = 0, used = 0;
        }
      }
    // The row's last partial byte is padded with zero bits at the low end: 13 one-bit samples give
    // one full byte, then 5 bits shifted left by 3.
    if (used) out.push_back(static_cast<std::uint8_t>(bits << (8 - used)));
  }
}

Bytes scanlines(const PngFile& f) {
  Bytes raw;
  if (!f.interlaced) {
    appendRows(f, 0, 0, 1, 1, raw);
    return raw;
  }
  // Adam7: seven passes, each a subimage with rows of its own.
  constexpr std::uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
  constexpr std::uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
  // Each pass appends its own rows, each behind its own filter byte; for 13 x 6 the first pass
  // holds pixels (0, 0) and (8, 0) in one row.
  for (int pass = 0; pass < 7; ++pass) appendRows(f, x0[pass], y0[pass], dx[pass], dy[pass], raw);
  return raw;
}

Bytes deflate(const Bytes& raw) {
  // compressBound gives the worst-case size; compress2 overwrites size with the real length, and
  // the result is the zlib stream that IDAT data carries.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("zlib could not compress the sample");
  out.resize(size);
  return out;
}

// The sample picture: 13 x 6 pixels (odd, so rows of packed samples end inside a byte) with a
// run of equal pixels at the start of each row and a changing pattern after it.
constexpr std::uint32_t kWidth = 13;
constexpr std::uint32_t kHeight = 6;

std::uint8_t designChannel(std::uint32_t x, std::uint32_t y, int channel) {
  // The first four columns depend only on y, giving each row a run of four equal pixels; e.g. x =
  // 0, y = 1, channel 0: k = 7 and (7 * 37 + 13) & 0xFF = 16.
  const std::uint32_t k = x < 4 ? y * 7 : x * 5 + y * 3;
  return static_cast<std::uint8_t>((k * 37 + static_cast<std::uint32_t>(channel) * 91 + 13) & 0xFF);
}

PngVariant variant(std::string name, std::uint8_t colorType, std::uint8_t bitDepth, bool interlaced = false,
                   bool transparent = false) {
  PngFile f;
  f.width = kWidth;
  f.height = kHeight;
  f.colorType = colorType;
  f.bitDepth = bitDepth;
  f.interlaced = interlaced;
  f.idatSize = 16;
  Bitmap picture(kWidth, kHeight, PixelFormat::Rgb24);

  // 1 << depth for 1 to 8 bits, capped at 256 for 16 bits: a depth of 2 gives 4 levels.
  const std::uint32_t levels = 1u << std::min<int>(bitDepth, 8);
  if (colorType == 3) {
    // At most 40 entries: 2, 4 and 16 for 1, 2 and 4 bits, 40 for 8 bits.
    for (std::uint32_t i = 0; i < std::min(levels, 40u); ++i)
      f.palette.push_back(static_cast<Color>(designChannel(i, 1, 0)) | (designChannel(i, 2, 1) << 8) |
                          (designChannel(i, 3, 2) << 16));
    if (transparent)
      for (std::size_t i = 0; i < f.palette.size(); ++i) f.paletteAlpha.push_back(static_cast<std::uint8_t>(i * 50));
  }
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      Color c = 0;
      // An 8-bit value v is stored at 16 bits as v * 257, whose high byte is v.
      auto push = [&](std::uint32_t v8) { f.samples.push_back(static_cast<std::uint16_t>(bitDepth == 16 ? v8 * 257 : v8)); };
      if (colorType == 3) {
        // Taken modulo the palette's size, so every index names an existing entry.
        const auto index = static_cast<std::uint32_t>(designChannel(x, y, 0) % f.palette.size());
        f.samples.push_back(static_cast<std::uint16_t>(index));
        c = f.palette[index];
      } else if (colorType == 0 || colorType == 4) {
        // Grey levels of fewer than 8 bits stand for evenly spaced values from 0 to 255.
        const std::uint32_t level = designChannel(x, y, 0) % levels;
        // The stored sample is the level itself at 8 bits or fewer: at 2 bits, level 2 stands for
        // 2 * 255 / 3 = 170.
        const std::uint32_t v8 = level * 255 / (levels - 1);
        f.samples.push_back(static_cast<std::uint16_t>(bitDepth == 16 ? v8 * 257 : level));
        c = v8 * 0x010101;
      } else {
        for (int k = 0; k < 3; ++k) {
          push(designChannel(x, y, k));
          c |= static_cast<Color>(designChannel(x, y, k)) << (8 * k);
        }
      }
      // The alpha sample follows the colour samples but is left out of the expected picture.
      if (colorType == 4 || colorType == 6) push((x * 37 + y * 11) & 0xFF);
      picture.setPixel(static_cast<int>(x), static_cast<int>(y), c);
    }
  // Only 8-bit truecolour is expected to be reported as 24-bit; every other kind is Other.
  const FilePixelFormat format = colorType == 2 && bitDepth == 8 ? FilePixelFormat::Rgb24 : FilePixelFormat::Other;
  return {std::move(name), pngBytes(f), format, picture};
}

}  // namespace

Bytes pngChunk(const std::string& type, const Bytes& data) {
  Bytes out;
  // Reserved at once: growing it piecemeal here draws a false -Wstringop-overflow from GCC 12
  // at -O3.
  out.reserve(12 + type.size() + data.size());
  put32be(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers type and data but not the length, hence the skip of the first 4 bytes.
  const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, static_cast<uInt>(out.size() - 4));
  put32be(out, static_cast<std::uint32_t>(crc));
  return out;
}

Bytes pngBytes(const PngFile& f) {
  Bytes out = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  auto append = [&out](const Bytes& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };

  Bytes header;
  // headerWidth and headerHeight let the header claim a size that differs from the samples
  // actually written.
  put32be(header, f.headerWidth.value_or(f.width));
  put32be(header, f.headerHeight.value_or(f.height));
  header.insert(header.end(), {f.bitDepth, f.colorType, 0, 0, static_cast<std::uint8_t>(f.interlaced)});
  append(pngChunk("IHDR", header));
  // Extra chunks come straight after IHDR, before PLTE.
  for (const auto& [type, data] : f.extraChunks) append(pngChunk(type, data));
  if (!f.palette.empty()) {
    Bytes plte;
    for (Color c : f.palette)
      plte.insert(plte.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16)});
    append(pngChunk("PLTE", plte));
  }
  if (!f.paletteAlpha.empty()) append(pngChunk("tRNS", f.paletteAlpha));

  const Bytes data = deflate(scanlines(f));
  // The variants use 16, so 40 bytes of compressed data would go out as IDAT chunks of 16, 16 and
  // 8 bytes.
  const std::size_t step = f.idatSize ? f.idatSize : data.size();
  for (std::size_t at = 0; at < data.size(); at += step)
    append(pngChunk("IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                  data.begin() + static_cast<std::ptrdiff_t>(std::min(at + step, data.size())))));
  append(pngChunk("IEND", {}));
  return out;
}

std::vector<PngVariant> pngVariants() {
  std::vector<PngVariant> v;
  v.push_back(variant("truecolour 8-bit", 2, 8));
  v.push_back(variant("truecolour 8-bit interlaced", 2, 8, true));
  v.push_back(variant("truecolour 16-bit", 2, 16));
  v.push_back(variant("truecolour with alpha 8-bit", 6, 8));
  v.push_back(variant("truecolour with alpha 16-bit interlaced", 6, 16, true));
  v.push_back(variant("grey 1-bit", 0, 1));
  v.push_back(variant("grey 2-bit", 0, 2));
  v.push_back(variant("grey 4-bit interlaced", 0, 4, true));
  v.push_back(variant("grey 8-bit", 0, 8));
  v.push_back(variant("grey 16-bit", 0, 16));
  v.push_back(variant("grey with alpha 8-bit", 4, 8));
  v.push_back(variant("grey with alpha 16-bit", 4, 16));
  v.push_back(variant("palette 1-bit", 3, 1));
  v.push_back(variant("palette 2-bit", 3, 2));
  v.push_back(variant("palette 4-bit interlaced", 3, 4, true));
  v.push_back(variant("palette 8-bit", 3, 8));
  v.push_back(variant("palette 8-bit with transparency", 3, 8, false, true));
  return v;
}

const PngVariant& pngVariant(const std::string& name) {
  // Built once on the first call, so the returned references stay valid for the rest of the
  // program.
  static const std::vector<PngVariant> variants = pngVariants();
  for (const PngVariant& v : variants)
    if (v.name == name) return v;
  throw std::logic_error("no PNG variant " + name);
}

std::vector<std::pair<std::string, Bytes>> pngFuzzSeeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  for (const PngVariant& v : pngVariants()) {
    std::string name = v.name;
    // Variant names with spaces turned into hyphens become the seed names.
    std::replace(name.begin(), name.end(), ' ', '-');
    seeds.emplace_back(name, v.bytes);
  }
  Bitmap picture = pngVariant("truecolour 8-bit").picture;
  seeds.emplace_back("written-24-bit", encodePng(picture));
  // The same picture in the writer's second format gives its 5-6-5 output.
  picture.setPixelFormat(PixelFormat::Rgb565);
  seeds.emplace_back("written-5-6-5", encodePng(picture));

  const Bytes whole = pngVariant("truecolour with alpha 8-bit").bytes;
  // Cutting 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of the chunk before it.
  seeds.emplace_back("truncated", Bytes(whole.begin(), whole.end() - 20));
  PngFile text;
  text.width = 2;
  text.height = 1;
  // Two 8-bit truecolour pixels, three samples each.
  text.samples = {1, 2, 3, 4, 5, 6};
  text.extraChunks = {{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'Q'}}, {"gAMA", {0, 0, 0xB1, 0x8F}}};
  seeds.emplace_back("ancillary-chunks", pngBytes(text));
  return seeds;
}

}  // namespace quarvel::samples
