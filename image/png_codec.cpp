#include "image/png_codec.h"

#include <spng.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "platform/file_io.h"

namespace quarvel {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

// Deflate cannot shrink data more than 1032 to 1 (a 258-byte match in two bits), so a file
// shorter than that share of a picture's pixel bytes cannot hold the picture.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

[[noreturn]] void refuse(const std::string& why) { throw BitmapFileError(why); }

std::uint32_t load32be(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

Context newContext(int flags) {
  Context ctx(spng_ctx_new(flags), &spng_ctx_free);
  if (!ctx) throw std::bad_alloc();
  return ctx;
}

std::string message(int error) {
  switch (error) {
    case SPNG_IO_EOF:
    case SPNG_EOF: return "The file ends early.";
    case SPNG_ESIGNATURE: return "This is not a PNG file.";
    case SPNG_EIHDR_SIZE:
    case SPNG_ENOIHDR: return "The file does not begin with a PNG image header.";
    case SPNG_ECHUNK_CRC: return "The checksum (CRC) of a chunk is wrong: the file is damaged.";
    case SPNG_ECHUNK_STDLEN: return "A chunk claims a length beyond the largest a PNG chunk may have.";
    case SPNG_ECHUNK_LIMITS:
      return "The file's extra chunks are more than is read (at most " + std::to_string(kPngChunkCountLimit) +
             " chunks, " + std::to_string(kPngChunkLimit) + " bytes in one, " + std::to_string(kPngChunkCacheLimit) +
             " in all).";
    case SPNG_EIDAT_TOO_SHORT: return "The picture data ends before the picture is complete.";
    case SPNG_EZLIB:
    case SPNG_EIDAT_STREAM: return "The compressed picture data is damaged.";
    case SPNG_EMEM: return "There is not enough memory to read the picture.";
    default: return std::string("The file is not a readable PNG image (") + spng_strerror(error) + ").";
  }
}

// The bytes of the compressed picture data a picture can need: its filtered rows (a filter byte
// before each row of each interlace pass), twice over, as a deflate stream need not shrink them
// and can even grow them (by at most 7 bits in 8 with fixed codes), with room for zlib's framing
// and for many small IDAT chunks.
std::uint64_t pictureDataLimit(std::uint32_t width, std::uint32_t height, int bitsPerPixel, bool interlaced) {
  auto filteredBytes = [bitsPerPixel](std::uint64_t w, std::uint64_t h) {
    return w == 0 || h == 0 ? 0 : h * (1 + (w * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8);
  };
  std::uint64_t raw = 0;
  if (!interlaced) {
    raw = filteredBytes(width, height);
  } else {
    // Adam7: each pass's first column and row, and its step.
    static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : kPass) {
      const std::uint64_t w = width > static_cast<std::uint32_t>(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
      const std::uint64_t h = height > static_cast<std::uint32_t>(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
      raw += filteredBytes(w, h);
    }
  }
  return 2 * raw + (std::uint64_t{1} << 20);
}

// What libspng reads: the bytes already taken from the file first, then the rest of it. A read
// error is kept here, as it cannot pass through the C library.
//
// Every byte passes a count of the file's chunks as they go by, so that no file can make the
// reader go on for long: the picture data (IDAT chunks) may hold no more than the picture the
// image header names can need (pictureDataLimit), and all other chunks together, whether libspng
// keeps them or skips them, no more than kPngOtherChunksLimit. A chunk is refused as soon as its
// length is read, before any of its bytes.
struct Source {
  std::span<const std::uint8_t> head;
  InputFile* file = nullptr;
  std::exception_ptr error;
  std::uint64_t fileSize = 0;

  std::uint64_t offset = 0;         // bytes handed to libspng so far
  std::uint64_t chunkEnd = 8;       // where the present chunk ends (the signature first)
  std::uint8_t chunkHeader[8]{};    // length and type of the next chunk, as they come
  std::size_t chunkHeaderBytes = 0;
  bool inHeader = false;
  bool isImageHeader = false;        // the present chunk is IHDR, whose fields come next
  std::uint8_t imageHeader[13]{};
  std::uint64_t imageHeaderAt = 0;
  std::uint64_t pictureLimit = 0;    // set from IHDR; an IDAT before it is libspng's to refuse
  std::uint64_t pictureBytes = 0;
  std::uint64_t otherBytes = 0;

  void watch(const std::uint8_t* bytes, std::size_t n);
};

void Source::watch(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    if (offset == chunkEnd && !inHeader) {
      inHeader = true;
      chunkHeaderBytes = 0;
    }
    if (inHeader) {
      chunkHeader[chunkHeaderBytes++] = bytes[i++];
      ++offset;
      if (chunkHeaderBytes < 8) continue;
      inHeader = false;
      const std::uint32_t length = load32be(chunkHeader);
      const bool pictureData = std::memcmp(chunkHeader + 4, "IDAT", 4) == 0;
      isImageHeader = std::memcmp(chunkHeader + 4, "IHDR", 4) == 0;
      imageHeaderAt = offset;
      chunkEnd = offset + length + 4;  // the data and its checksum
      // A length no chunk may have is libspng's to refuse, before it reads any data.
      if (length > INT32_MAX) continue;
      if (chunkEnd > fileSize) refuse("The file ends early.");
      const std::uint64_t framed = std::uint64_t{length} + 12;
      if (pictureData && pictureLimit > 0) {
        pictureBytes += framed;
        if (pictureBytes > pictureLimit)
          refuse("The picture data is longer than a picture of its size can need (at most " +
                 std::to_string(pictureLimit) + " bytes are read).");
      } else {
        otherBytes += framed;
        if (otherBytes > kPngOtherChunksLimit)
          refuse("The file's chunks besides the picture data are longer than is read (at most " +
                 std::to_string(kPngOtherChunksLimit) + " bytes).");
      }
      continue;
    }
    // Inside a chunk: only the image header's fields are looked at.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n - i, chunkEnd - offset));
    if (isImageHeader) {
      for (std::size_t k = 0; k < take; ++k)
        if (const std::uint64_t at = offset + k - imageHeaderAt; at < sizeof imageHeader) imageHeader[at] = bytes[i + k];
      if (offset + take - imageHeaderAt >= sizeof imageHeader) {
        isImageHeader = false;
        const int bits = imageHeader[8], colorType = imageHeader[9];
        const int samples = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
        pictureLimit = pictureDataLimit(load32be(imageHeader), load32be(imageHeader + 4), samples * bits,
                                        imageHeader[12] != 0);
      }
    }
    i += take;
    offset += take;
  }
}

int readSource(spng_ctx*, void* user, void* dst, std::size_t length) {
  Source& source = *static_cast<Source*>(user);
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t got = std::min(length, source.head.size());
  if (got) {
    std::memcpy(out, source.head.data(), got);
    source.head = source.head.subspan(got);
  }
  try {
    if (got < length && source.file) got += source.file->read(out + got, length - got);
    source.watch(out, got);
  } catch (...) {
    source.error = std::current_exception();
    return SPNG_IO_ERROR;
  }
  return got == length ? 0 : SPNG_IO_EOF;
}

// Turns a libspng failure into the exception the caller sees.
void check(int error, const Source& source) {
  if (!error) return;
  if (source.error) std::rethrow_exception(source.error);
  refuse(message(error));
}

// The size the image header gives, tested before libspng reads it so the messages can name it.
void checkClaimedSize(std::span<const std::uint8_t> head, std::size_t maxPixels) {
  if (head.size() < 24 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) return;
  const std::uint32_t width = load32be(head.data() + 16), height = load32be(head.data() + 20);
  if (width == 0 || width > INT32_MAX) refuse("Invalid PNG width (" + std::to_string(width) + ").");
  if (height == 0 || height > INT32_MAX) refuse("Invalid PNG height (" + std::to_string(height) + ").");
  if (std::uint64_t{width} * height > maxPixels)
    refuse("The picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; at most " + std::to_string(maxPixels) + " are read).");
}

int channels(std::uint8_t colorType) {
  switch (colorType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
  }
}

std::string describe(const spng_ihdr& h) {
  std::string kind;
  switch (h.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE: kind = "grey"; break;
    case SPNG_COLOR_TYPE_TRUECOLOR: kind = "truecolour"; break;
    case SPNG_COLOR_TYPE_INDEXED: kind = "palette"; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: kind = "grey with alpha"; break;
    default: kind = "truecolour with alpha"; break;
  }
  const std::string bits = std::to_string(h.bit_depth) + (h.bit_depth == 1 ? " bit" : " bits");
  return "PNG " + kind + ", " + bits + (channels(h.color_type) == 1 ? " per pixel" : " per channel") +
         (h.interlace_method ? ", interlaced" : "");
}

LoadedBitmap decode(Source& source, std::uint64_t fileSize, std::size_t maxPixels) {
  if (!hasPngSignature(source.head)) {
    const bool cut = source.head.size() < sizeof kSignature &&
                     std::equal(source.head.begin(), source.head.end(), std::begin(kSignature));
    refuse(cut ? "The file ends early." : "This is not a PNG file.");
  }
  checkClaimedSize(source.head, maxPixels);

  Context owner = newContext(0);
  spng_ctx* ctx = owner.get();
  const auto dimensionLimit = static_cast<std::uint32_t>(std::min<std::size_t>(maxPixels, INT32_MAX));
  check(spng_set_image_limits(ctx, dimensionLimit, dimensionLimit), source);
  check(spng_set_chunk_limits(ctx, kPngChunkLimit, kPngChunkCacheLimit), source);
  check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR), source);
  check(spng_set_png_stream(ctx, readSource, &source), source);

  spng_ihdr ihdr{};
  check(spng_get_ihdr(ctx, &ihdr), source);
  const std::uint64_t pixels = std::uint64_t{ihdr.width} * ihdr.height;
  // Everything else is allocated by size only once the file is long enough for it.
  const std::uint64_t pixelBytes = pixels * static_cast<std::uint64_t>(channels(ihdr.color_type) * ihdr.bit_depth) / 8;
  if (pixelBytes / kMaxDeflateRatio > fileSize)
    refuse("The file is too short for a picture of " + std::to_string(ihdr.width) + " x " +
           std::to_string(ihdr.height) + " pixels.");

  LoadedBitmap out;
  out.info.width = static_cast<int>(ihdr.width);
  out.info.height = static_cast<int>(ihdr.height);
  out.info.format = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr.bit_depth == 8 ? FilePixelFormat::Rgb24
                                                                                        : FilePixelFormat::Other;
  out.info.bitsPerPixel = channels(ihdr.color_type) * ihdr.bit_depth;
  out.info.encoding = describe(ihdr);

  // libspng writes red, green, blue: the bytes of a 24-bit bitmap with red and blue swapped.
  Bitmap& bitmap = out.bitmap;
  bitmap = Bitmap(out.info.width, out.info.height, PixelFormat::Rgb24);
  const std::size_t rowBytes = bitmap.bytesPerLine();
  auto swapRedAndBlue = [rowBytes](const std::uint8_t* from, std::uint8_t* to) {
    for (std::size_t i = 0; i < rowBytes; i += 3) {
      const std::uint8_t red = from[i];
      to[i + 1] = from[i + 1];
      to[i] = from[i + 2];
      to[i + 2] = red;
    }
  };
  if (ihdr.interlace_method) {
    // The passes fill every row bit by bit: the whole picture first, then the swap.
    check(spng_decode_image(ctx, bitmap.scanLine(0), rowBytes * ihdr.height, SPNG_FMT_RGB8, 0), source);
    for (int y = 0; y < bitmap.height(); ++y) swapRedAndBlue(bitmap.scanLine(y), bitmap.scanLine(y));
  } else {
    // Row by row through a buffer that stays in the cache, swapped on the way.
    check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE), source);
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < bitmap.height(); ++y) {
      const int error = spng_decode_row(ctx, row.data(), row.size());
      if (error != SPNG_EOI || y != bitmap.height() - 1) check(error, source);
      swapRedAndBlue(row.data(), bitmap.scanLine(y));
    }
  }
  // The rest of the file up to its end chunk, so the last chunks' checksums are tested too.
  check(spng_decode_chunks(ctx), source);
  return out;
}

int appendTo(spng_ctx*, void* user, void* src, std::size_t length) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(user);
  const auto* bytes = static_cast<const std::uint8_t*>(src);
  try {
    out.insert(out.end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    return SPNG_IO_ERROR;
  }
  return 0;
}

}  // namespace

bool hasPngSignature(std::span<const std::uint8_t> head) {
  return head.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), head.begin());
}

LoadedBitmap decodePng(std::span<const std::uint8_t> file, std::size_t maxPixels) {
  Source source{file, nullptr, {}, file.size()};
  return decode(source, file.size(), maxPixels);
}

LoadedBitmap readPng(std::span<const std::uint8_t> head, InputFile& in, std::uint64_t fileSize,
                     std::size_t maxPixels) {
  Source source{head, &in, {}, fileSize};
  return decode(source, fileSize, maxPixels);
}

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap, int compressionLevel) {
  const int w = bitmap.width(), h = bitmap.height();
  if (w <= 0 || h <= 0) refuse("A PNG image needs at least one row and one column of pixels.");

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 1024);
  Context owner = newContext(SPNG_CTX_ENCODER);
  spng_ctx* ctx = owner.get();
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(w);
  ihdr.height = static_cast<std::uint32_t>(h);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int error = spng_set_png_stream(ctx, appendTo, &out);
  if (!error) error = spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, compressionLevel);
  if (!error) error = spng_set_ihdr(ctx, &ihdr);
  if (!error) error = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);

  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h && !error; ++y) {
    const std::uint8_t* src = bitmap.scanLine(y);
    if (bitmap.pixelFormat() == PixelFormat::Rgb24) {
      for (std::size_t i = 0; i < row.size(); i += 3) {
        row[i] = src[i + 2];
        row[i + 1] = src[i + 1];
        row[i + 2] = src[i];
      }
    } else {
      for (int x = 0; x < w; ++x) {
        const Color c = Word565ToColor(static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8)));
        row[3 * x] = static_cast<std::uint8_t>(c);
        row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
      }
    }
    error = spng_encode_row(ctx, row.data(), row.size());
    if (error == SPNG_EOI && y == h - 1) error = 0;
  }
  if (error) refuse(std::string("The PNG image could not be made (") + spng_strerror(error) + ").");
  return out;
}

}  // namespace quarvel
