// Picture files, Windows bitmaps and PNG images: loading one into a Bitmap with what the file
// says about itself, and saving a Bitmap. The entry points here are the same whatever the file's
// kind; the kind-specific codecs (image/bmp_codec.h, image/png_codec.h) sit behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "image/bitmap.h"

namespace quarvel {

// How a file stores its pixels, as far as the editor tells them apart: 24 bits per pixel (a
// bitmap, or a PNG of 8-bit truecolour without alpha), 16 bits with the green mask 0x07E0
// (5-6-5), or anything else (5-5-5, 32 bits, palettes; PNGs with alpha, grey, palette or 16-bit
// channels).
enum class FilePixelFormat { Rgb24, Rgb565, Other };

// "24-bit", "16-bit 5-6-5" or "other".
const char* pixelFormatName(FilePixelFormat format);

struct BitmapFileInfo {
  int width = 0;
  int height = 0;
  FilePixelFormat format = FilePixelFormat::Other;
  int bitsPerPixel = 0;
  std::string encoding;  // how the file stores its pixels, for people: "8-bit palette, RLE8",
                         // "PNG truecolour with alpha, 8 bits per channel"
};

// The picture of a file: Rgb565 pixels for a 5-6-5 file, Rgb24 for every other kind (whose
// original kind info.format keeps).
struct LoadedBitmap {
  Bitmap bitmap;
  BitmapFileInfo info;
};

// A file that is not a picture this program can read; what() is the text shown to the user.
class BitmapFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most pixels a picture file may hold. A file that claims more is refused before anything
// is allocated: 8192 x 8192, 192 MiB as 24-bit pixels.
constexpr std::size_t kMaxBitmapPixels = std::size_t{1} << 26;

// True when the name ends in ".png", in any letter case.
bool isPngFileName(const std::string& path);
// True when the name ends in ".bmp" or ".png", in any letter case.
bool isBitmapFileName(const std::string& path);

// Reads a picture file. Its content decides the kind: a PNG signature or a bitmap's "BM"; a file
// with neither is read as a PNG when its name ends in ".png" and as a bitmap otherwise, so its
// message says what it lacks. Throws FileError when the file cannot be opened or read, and
// BitmapFileError (naming the file) when its content is not a readable picture.
LoadedBitmap loadBitmapFile(const std::string& path, std::size_t maxPixels = kMaxBitmapPixels);

// Writes the bitmap: as an 8-bit truecolour PNG when the name ends in ".png" (any letter case),
// else as a Windows bitmap in the bitmap's own pixel format. The file is replaced only once the
// new one is complete (platform/file_io.h); throws FileError or BitmapFileError.
void saveBitmapFile(const std::string& path, const Bitmap& bitmap);

}  // namespace quarvel
