// PNG files of every kind the reader takes, built chunk by chunk by the project's own code (zlib
// for the compressed data and the checksums): for the PNG reader's tests and fuzzing seeds. Each
// holds a small picture whose colours its kind stores exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/bitmap_file.h"
#include "tools/sample_bitmaps.h"

namespace quarvel::samples {

// A PNG file described by its fields. Values the reader must refuse can be set as well.
struct PngFile {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 8;
  std::uint8_t colorType = 2;  // 0 grey, 2 truecolour, 3 palette, 4 grey with alpha, 6 truecolour with alpha
  bool interlaced = false;
  // Every pixel's channel values (a palette index for colour type 3), rows top to bottom.
  std::vector<std::uint16_t> samples;
  std::vector<Color> palette;                // written as PLTE when not empty
  std::vector<std::uint8_t> paletteAlpha;    // written as tRNS when not empty
  std::size_t idatSize = 0;                  // the compressed data split into chunks this large; 0: one
  std::optional<std::uint32_t> headerWidth;  // what the header claims, when not width
  std::optional<std::uint32_t> headerHeight;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraChunks;  // right after the header
};

std::vector<std::uint8_t> pngBytes(const PngFile& file);

// One chunk: length, type, data and checksum.
std::vector<std::uint8_t> pngChunk(const std::string& type, const std::vector<std::uint8_t>& data);

// A named PNG file, the pixel format class the reader must report for it, and the picture it
// holds (24-bit, alpha dropped): the fields of a bitmap variant.
using PngVariant = BmpVariant;

// One file for every colour type and bit depth, some interlaced, one palette with transparency.
std::vector<PngVariant> pngVariants();
// The variant of that name (throws std::logic_error when there is none).
const PngVariant& pngVariant(const std::string& name);

// Named byte streams for the PNG reader's fuzzing seeds: every variant, our writer's output and
// damaged files.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pngFuzzSeeds();

}  // namespace quarvel::samples
