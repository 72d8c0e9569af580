// Our own reader and writer of Windows bitmap (.BMP) files, on whole files held in memory.
//
// The reader takes the file header with a BITMAPCOREHEADER (12 bytes), a BITMAPINFOHEADER
// (40), its 52- and 56-byte variants, V4 (108) or V5 (124); 1, 4 and 8 bits with palettes
// (short ones too), RLE8 and RLE4, 16 bits (5-5-5, or bit fields with any masks), 24 bits and
// 32 bits (plain or bit fields); rows bottom-up or top-down. Palette indices beyond the palette
// and pixels an RLE stream skips are black. Colour channels narrower than 8 bits are widened by
// repeating their bits, so a channel at full scale reads as 255 (a 5-6-5 file read as 5-6-5
// keeps its pixel words as they are).
//
// Hostile files are refused with BitmapFileError before anything they merely claim is
// allocated: the pixel count is checked against a limit, an uncompressed file must hold every
// byte its size implies, and every RLE run, delta and palette read stays inside the file, the
// row and the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap_file.h"

namespace quarvel {

// True when the bytes begin as a Windows bitmap file does ("BM").
bool hasBmpSignature(std::span<const std::uint8_t> head);

// Reads a whole bitmap file; throws BitmapFileError saying what is wrong with it.
LoadedBitmap decodeBmp(std::span<const std::uint8_t> file, std::size_t maxPixels = kMaxBitmapPixels);

// The file as common tools write it: a BITMAPINFOHEADER, rows bottom-up and padded to four
// bytes; 24 bits, or 16 bits as bit fields with the masks F800/07E0/001F. Throws
// BitmapFileError for a bitmap without columns, which no bitmap file can hold.
std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap);

}  // namespace quarvel
