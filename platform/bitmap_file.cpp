#include "platform/bitmap_file.h"

#include <algorithm>
#include <filesystem>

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
  // The size the file has now is only a hint for one allocation; the read goes by what is there.
  std::error_code ec;
  const std::uintmax_t hint = std::filesystem::file_size(path, ec);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(ec ? 0 : hint, limit)) + 1);
  std::size_t size = 0;
  for (;;) {
    size += in.read(bytes.data() + size, bytes.size() - size);
    if (size < bytes.size()) break;
    if (size > limit)
      throw BitmapFileError("Cannot read bitmap " + quoted(path) + ". The file is larger than any picture it may hold (" +
                            std::to_string(limit) + " bytes).");
    bytes.resize(std::min(bytes.size() * 2, limit + 1));
  }
  bytes.resize(size);
  return bytes;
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
