#include "platform/bitmap_file.h"

#include "platform/bmp_codec.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

// A legitimate file of maxPixels pixels needs at most four bytes a pixel (32 bits, or the row
// padding of a one-pixel-wide picture) plus its headers and palette; a longer file is refused
// before it is read into memory.
constexpr std::size_t kHeaderAllowance = std::size_t{1} << 20;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::vector<std::uint8_t> readAtMost(const std::string& path, std::size_t limit) {
  InputFile in(path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const std::size_t n = in.read(chunk, sizeof chunk);
    if (bytes.size() + n > limit)
      throw BitmapFileError("Cannot read bitmap " + quoted(path) + ". The file is larger than any picture it may hold (" +
                            std::to_string(limit) + " bytes).");
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < sizeof chunk) return bytes;
  }
}

}  // namespace

const char* pixelFormatName(FilePixelFormat format) {
  switch (format) {
    case FilePixelFormat::Rgb24: return "24-bit";
    case FilePixelFormat::Rgb565: return "16-bit 5-6-5";
    case FilePixelFormat::Other: break;
  }
  return "other";
}

LoadedBitmap loadBitmapFile(const std::string& path, std::size_t maxPixels) {
  const std::vector<std::uint8_t> bytes = readAtMost(path, maxPixels * 4 + kHeaderAllowance);
  try {
    return decodeBmp(bytes, maxPixels);
  } catch (const BitmapFileError& e) {
    throw BitmapFileError("Cannot read bitmap " + quoted(path) + ". " + e.what());
  }
}

void saveBitmapFile(const std::string& path, const Bitmap& bitmap) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encodeBmp(bitmap);
  } catch (const BitmapFileError& e) {
    throw BitmapFileError("Cannot write bitmap " + quoted(path) + ". " + e.what());
  }
  writeFileAtomically(path, bytes);
}

}  // namespace quarvel
