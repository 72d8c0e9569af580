// Bitmap files of every kind the reader takes, built field by field by the project's own code:
// for the reader's tests and the fuzzing seeds. Each holds a small picture whose colours every
// one of these kinds stores exactly, so every variant must read back to the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/bitmap_file.h"

namespace quarvel::samples {

// A bitmap file described by its fields. Values the reader must refuse can be set as well.
struct BmpFile {
  std::uint32_t headerSize = 40;  // 12, 40, 52, 56, 108 or 124
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows top-down
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  std::optional<std::uint32_t> colorsUsed;  // default: the palette's size when it is short, else 0
  std::vector<Color> palette;                // written after the header (and masks)
  std::array<std::uint32_t, 3> masks{};      // red, green, blue: for bit fields
  bool masksAfterHeader = false;             // a 40-byte header's bit fields follow it
  std::vector<std::uint8_t> pixelData;       // as stored: padded rows, or an RLE stream
  std::optional<std::uint32_t> pixelOffset;  // default: right after the palette
};

std::vector<std::uint8_t> bmpBytes(const BmpFile& file);

// A black bitmap file of the given size and kind: "24-bit" or "5-6-5" as our writer makes them,
// "5-5-5", "32-bit" or "palette" (8 bits) as plain uncompressed files.
std::vector<std::uint8_t> blankBmp(const std::string& kind, int width, int height);

// An RLE8 or RLE4 stream of a picture of palette indices (rows top to bottom): runs of equal
// indices encoded, the rest in absolute runs, an end-of-line code after every row and the
// end-of-bitmap code. The stream's rows go bottom-up unless topDown.
std::vector<std::uint8_t> rleEncode(const std::vector<std::uint8_t>& indices, int width, bool four, bool topDown);

// A named bitmap file, the pixel format class the reader must report for it, and the picture
// it holds (24-bit).
struct BmpVariant {
  std::string name;
  std::vector<std::uint8_t> bytes;
  FilePixelFormat format;
  Bitmap picture;
};

// One file for every header kind, bit count, compression and row order the reader takes.
std::vector<BmpVariant> bmpVariants();

// Named byte streams for the bitmap reader's fuzzing seeds: every variant, our writer's output
// at both of its formats, and damaged files.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bmpFuzzSeeds();

}  // namespace quarvel::samples
