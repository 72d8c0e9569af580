// PNG files through libspng: reading every kind of PNG into a Bitmap, writing a Bitmap as an
// 8-bit truecolour PNG.
//
// Reading takes every colour type, bit depth and interlacing; the picture comes out as 24-bit
// pixels (alpha dropped, 16-bit channels cut to their high byte, grey and palette expanded,
// gamma and transparency left alone). Only an 8-bit truecolour PNG without alpha counts as
// 24-bit for the canvas import; every other kind is FilePixelFormat::Other.
//
// Hostile files are refused with BitmapFileError: the pixel count is checked against a limit
// before anything is allocated, and so is whether the file could hold the picture at all;
// libspng's limits on chunk sizes and on the memory kept for ancillary chunks are set; the bytes
// read are bounded (the picture data by what the picture can need, every other chunk by
// kPngOtherChunksLimit), each chunk refused as soon as its length shows it goes past; every
// chunk's checksum (CRC) and the compressed stream's checksum are verified, up to the end chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap_file.h"

namespace quarvel {

class InputFile;

// The zlib level our PNGs are written at (0 none to 9 smallest): low, as the pictures are small
// and writing them fast matters more than the last few per cent of their size.
constexpr int kPngCompressionLevel = 3;

// The most bytes one ancillary chunk may hold, and all of them together, when they are kept
// (texts, colour profiles, EXIF), and how many of them are kept (libspng's own limit, which its
// version 0.7 cannot change). Far above what real files carry.
constexpr std::size_t kPngChunkLimit = std::size_t{16} << 20;
constexpr std::size_t kPngChunkCacheLimit = std::size_t{32} << 20;
constexpr int kPngChunkCountLimit = 1000;

// The most bytes all chunks other than the picture data may hold together, kept or skipped
// (their lengths, types and checksums counted): what is kept, and as much again of chunks
// libspng passes over. The picture data may hold at most what the picture can need; together
// these bound the bytes a PNG file makes the reader read.
constexpr std::size_t kPngOtherChunksLimit = 2 * kPngChunkCacheLimit;

// True when the bytes begin with the PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> head);

// Reads a whole PNG file held in memory; throws BitmapFileError saying what is wrong with it.
LoadedBitmap decodePng(std::span<const std::uint8_t> file, std::size_t maxPixels = kMaxBitmapPixels);

// Reads a PNG file whose first bytes (head, at least the signature's eight when the file has
// them) were already taken from in; the rest is read from in as it is needed. fileSize is the
// file's whole size. Throws BitmapFileError, or FileError when reading fails.
LoadedBitmap readPng(std::span<const std::uint8_t> head, InputFile& in, std::uint64_t fileSize,
                     std::size_t maxPixels = kMaxBitmapPixels);

// The bitmap as an 8-bit truecolour PNG (a 5-6-5 bitmap too: PNG has no 5-6-5 kind, and the
// 24-bit colours of its words turn back into the same words). Throws BitmapFileError for a
// bitmap without pixels, which no PNG can hold.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap, int compressionLevel = kPngCompressionLevel);

}  // namespace quarvel
