#include "image/bitmap_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

#include "image/bmp_codec.h"
#include "platform/file_io.h"
#include "image/png_codec.h"

namespace quarvel {

namespace {

// A legitimate file of maxPixels pixels needs at most four bytes a pixel (32 bits, or the row
// padding of a one-pixel-wide picture) plus its headers and palette; a longer file is refused
// before it is read into memory.
constexpr std::size_t kHeaderAllowance = std::size_t{1} << 20;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The rest of a file whose first bytes (head) were already read from in.
std::vector<std::uint8_t> readAtMost(InputFile& in, std::span<const std::uint8_t> head, std::uintmax_t sizeHint,
                                     std::size_t limit) {
  // The size the file had is only a hint for one allocation; the read goes by what is there.
  std::vector<std::uint8_t> bytes(std::max(static_cast<std::size_t>(std::min<std::uintmax_t>(sizeHint, limit)), head.size()) + 1);
  std::copy(head.begin(), head.end(), bytes.begin());
  std::size_t size = head.size();
  for (;;) {
    size += in.read(bytes.data() + size, bytes.size() - size);
    if (size < bytes.size()) break;
    if (size > limit)
      throw BitmapFileError("The file is larger than any picture it may hold (" + std::to_string(limit) + " bytes).");
    bytes.resize(std::min(bytes.size() * 2, limit + 1));
  }
  bytes.resize(size);
  return bytes;
}

std::string lowerCaseExtension(const std::string& path) {
  const std::string name = fileNamePart(path);
  const auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

bool isPngFileName(const std::string& path) { return lowerCaseExtension(path) == ".png"; }

bool isBitmapFileName(const std::string& path) {
  const std::string ext = lowerCaseExtension(path);
  return ext == ".bmp" || ext == ".png";
}

const char* pixelFormatName(FilePixelFormat format) {
  switch (format) {
    case FilePixelFormat::Rgb24: return "24-bit";
    case FilePixelFormat::Rgb565: return "16-bit 5-6-5";
    case FilePixelFormat::Other: break;
  }
  return "other";
}

LoadedBitmap loadBitmapFile(const std::string& path, std::size_t maxPixels) {
  InputFile in(path);
  // Enough of the file to tell its kind and, for a PNG, the size its header gives.
  std::uint8_t headBytes[32];
  const std::span<const std::uint8_t> head(headBytes, in.read(headBytes, sizeof headBytes));
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);

  // The content decides; a name ending in ".png" picks the reader only of a file that is
  // neither kind, so that its message fits what the file was meant to be.
  const bool png = hasPngSignature(head) || (!hasBmpSignature(head) && isPngFileName(path));
  try {
    if (png) return readPng(head, in, ec ? UINTMAX_MAX : size, maxPixels);
    return decodeBmp(readAtMost(in, head, ec ? 0 : size, maxPixels * 4 + kHeaderAllowance), maxPixels);
  } catch (const BitmapFileError& e) {
    throw BitmapFileError((png ? "Cannot read PNG image " : "Cannot read bitmap ") + quoted(path) + ". " + e.what());
  }
}

void saveBitmapFile(const std::string& path, const Bitmap& bitmap) {
  const bool png = isPngFileName(path);
  std::vector<std::uint8_t> bytes;
  try {
    bytes = png ? encodePng(bitmap) : encodeBmp(bitmap);
  } catch (const BitmapFileError& e) {
    throw BitmapFileError((png ? "Cannot write PNG image " : "Cannot write bitmap ") + quoted(path) + ". " + e.what());
  }
  writeFileAtomically(path, bytes);
}

}  // namespace quarvel
