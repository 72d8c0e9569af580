// Pixels kept for later (the undo history's rectangles, dropped rows and replaced canvases),
// stored the way the file stores them: one 5-6-5 word a pixel, run-length coded (jam/rle.h)
// when that is smaller. A 24-bit picture is stored as words only when every one of its colours
// is exactly a 5-6-5 colour (as after opening a file); one holding other colours (after a
// 24-bit import) keeps its three bytes a pixel, so unpacking always gives back exactly the
// pixels that were packed, in their own pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace quarvel {

class PackedPixels {
 public:
  PackedPixels() = default;
  // Packs a whole bitmap. Implicit, so a patch can be written as {left, top, bitmap}.
  PackedPixels(const Bitmap& pixels);  // NOLINT(google-explicit-constructor)
  // Packs the rectangle of bitmap at (left, top), which must lie inside it, without copying it
  // to a bitmap first.
  static PackedPixels fromArea(const Bitmap& bitmap, int left, int top, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat pixelFormat() const { return format_; }

  // The pixels as they were packed.
  Bitmap unpack() const;
  // Writes the pixels into bitmap with their top-left corner at (left, top), converted to the
  // bitmap's pixel format and clipped to it as copyRect does.
  void unpackInto(Bitmap& bitmap, int left, int top) const;

  // Heap bytes the packed pixels hold.
  std::size_t storedBytes() const { return data_.capacity(); }

  bool operator==(const PackedPixels&) const = default;

 private:
  enum class Storage : std::uint8_t {
    Words,     // little-endian 5-6-5 words, row after row
    CodedWords,  // the same words run-length coded
    Bytes24,   // 24-bit rows as they were (colours that are not all 5-6-5 colours)
  };
  void unpackWords(std::uint16_t* words) const;

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Rgb24;
  Storage storage_ = Storage::Words;
  std::vector<std::uint8_t> data_;
};

}  // namespace quarvel
