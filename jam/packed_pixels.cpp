/*
 * Packs a rectangle of a bitmap into the smallest of three storages, and writes such pixels back
 * into any bitmap. fromArea first turns the area into 5-6-5 words in a per-thread scratch buffer.
 * A 24-bit area with any colour that is not exactly a 5-6-5 colour drops those words and keeps its
 * raw rows. Otherwise the words are run-length coded into a second scratch buffer and kept coded
 * only when that is shorter. unpackInto reverses each storage, decoding words through unpackWords
 * into the same word scratch.
 */
#include "jam/packed_pixels.h"

#include <cstring>
#include <span>
#include <stdexcept>

#include "jam/rle.h"

namespace quarvel {

namespace {

// Work buffers reused from one packing to the next: a step is recorded after every change,
// and fresh buffers of a whole canvas would cost their page faults each time.
std::vector<std::uint16_t>& wordScratch(std::size_t count) {
  // One buffer per thread that only grows, so it ends up the size of the largest area packed or
  // unpacked on that thread; words past count are stale.
  thread_local std::vector<std::uint16_t> words;
  if (words.size() < count) words.resize(count);
  return words;
}

std::vector<std::uint8_t>& codeScratch() {
  thread_local std::vector<std::uint8_t> code;
  // clear keeps the capacity, and the buffer must start empty because rle::encode appends at
  // out.size().
  code.clear();
  return code;
}

void wordsToBytes(const std::uint16_t* words, int count, std::uint8_t* row) {
  for (int x = 0; x < count; ++x) {
    const std::uint16_t w = words[x];
    row[2 * x] = static_cast<std::uint8_t>(w);
    row[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
  }
}

// Color holds red in its lowest byte and blue in its third, so the row comes out blue, green, red
// as a 24-bit scan line stores it.
void wordsToRgb24(const std::uint16_t* words, int count, std::uint8_t* row) {
  for (int x = 0; x < count; ++x) {
    const Color c = Word565ToColor(words[x]);
    row[3 * x] = static_cast<std::uint8_t>(c >> 16);
    row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
    row[3 * x + 2] = static_cast<std::uint8_t>(c);
  }
}

}  // namespace

PackedPixels::PackedPixels(const Bitmap& pixels) : PackedPixels(fromArea(pixels, 0, 0, pixels.width(), pixels.height())) {}

PackedPixels PackedPixels::fromArea(const Bitmap& bitmap, int left, int top, int width, int height) {
  PackedPixels packed;
  packed.format_ = bitmap.pixelFormat();
  // An empty area keeps the bitmap's format but has size 0 and no data, and unpackInto returns at
  // once for it.
  if (width <= 0 || height <= 0) return packed;
  // This test comes after the empty test, so a zero-size area is accepted at any position.
  if (left < 0 || top < 0 || left + width > bitmap.width() || top + height > bitmap.height())
    throw std::logic_error("The area to pack is not inside the picture");
  packed.width_ = width;
  packed.height_ = height;

  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::uint16_t* words = wordScratch(count).data();
  const int bpp = bytesPerPixel(bitmap.pixelFormat());
  if (bitmap.pixelFormat() == PixelFormat::Rgb565) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = bitmap.scanLine(top + y) + static_cast<std::size_t>(left) * 2;
      std::uint16_t* out = words + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
    }
  } else {
    // The bits a 5-6-5 word cannot hold, over all pixels: any of them set keeps the bytes.
    unsigned lost = 0;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = bitmap.scanLine(top + y) + static_cast<std::size_t>(left) * 3;
      std::uint16_t* out = words + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        const unsigned b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        // Example: blue 0xF8 packs to 31 with nothing lost, but blue 0xFF sets lost and the whole
        // area stays 24-bit.
        lost |= (b & 7u) | (g & 3u) | (r & 7u);
        out[x] = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      }
    }
    if (lost != 0) {
      // A single such pixel is enough; the words already computed are thrown away.
      packed.storage_ = Storage::Bytes24;
      packed.data_.resize(count * static_cast<std::size_t>(bpp));
      const std::size_t line = static_cast<std::size_t>(width) * bpp;
      for (int y = 0; y < height; ++y)
        std::memcpy(packed.data_.data() + static_cast<std::size_t>(y) * line,
                    bitmap.scanLine(top + y) + static_cast<std::size_t>(left) * bpp, line);
      return packed;
    }
  }

  std::vector<std::uint8_t>& code = codeScratch();
  rle::encode(std::span<const std::uint16_t>(words, count), code);
  // Coding is kept only when strictly smaller than two bytes a word; for example, 100 equal words
  // code to one 3-byte run instead of 200 bytes.
  if (code.size() < count * 2) {
    packed.storage_ = Storage::CodedWords;
    // Copied out, so the scratch buffer can be reused by the next packing.
    packed.data_.assign(code.begin(), code.end());
  } else {
    packed.storage_ = Storage::Words;
    // Stored in file byte order (the swap is its own inverse; nothing on little-endian hosts).
    rle::wordsToHostOrder(std::span<std::uint16_t>(words, count));
    packed.data_.resize(count * 2);
    std::memcpy(packed.data_.data(), words, count * 2);
  }
  return packed;
}

// words must have room for width_ * height_ words; the result is in host byte order.
void PackedPixels::unpackWords(std::uint16_t* words) const {
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (storage_ == Storage::Words) {
    std::memcpy(words, data_.data(), count * 2);
    rle::wordsToHostOrder(std::span<std::uint16_t>(words, count));
    return;
  }
  std::fill_n(words, count, std::uint16_t{0});
  rle::MemorySource source(data_);
  // The stream came from fromArea, so a decode that stops short means the data no longer matches
  // the size.
  if (!rle::decode(source, std::span<std::uint16_t>(words, count)).complete)
    throw std::logic_error("The packed pixels are damaged");
  // The decoder passes words through in file byte order.
  rle::wordsToHostOrder(std::span<std::uint16_t>(words, count));
}

Bitmap PackedPixels::unpack() const {
  Bitmap pixels(width_, height_, format_);
  unpackInto(pixels, 0, 0);
  return pixels;
}

void PackedPixels::unpackInto(Bitmap& bitmap, int left, int top) const {
  if (width_ == 0 || height_ == 0) return;
  const bool inside = left >= 0 && top >= 0 && left + width_ <= bitmap.width() && top + height_ <= bitmap.height();
  if (!inside) {
    // Only the part that lands on the bitmap.
    copyRect(unpack(), 0, 0, width_, height_, bitmap, left, top);
    return;
  }
  const int bpp = bytesPerPixel(bitmap.pixelFormat());
  if (storage_ == Storage::Bytes24) {
    const std::size_t line = static_cast<std::size_t>(width_) * 3;
    if (bitmap.pixelFormat() == PixelFormat::Rgb24) {
      for (int y = 0; y < height_; ++y)
        std::memcpy(bitmap.scanLine(top + y) + static_cast<std::size_t>(left) * 3,
                    data_.data() + static_cast<std::size_t>(y) * line, line);
      return;
    }
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* in = data_.data() + static_cast<std::size_t>(y) * line;
      // Each blue, green, red triple is reassembled into a Color for setPixel, which converts it
      // to the bitmap's format.
      for (int x = 0; x < width_; ++x)
        bitmap.setPixel(left + x, top + y, in[3 * x + 2] | (in[3 * x + 1] << 8) | (in[3 * x] << 16));
    }
    return;
  }
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  // The scratch buffer is shared with fromArea on this thread, and unpackWords overwrites the
  // count words used here.
  std::uint16_t* words = wordScratch(count).data();
  unpackWords(words);
  for (int y = 0; y < height_; ++y) {
    const std::uint16_t* in = words + static_cast<std::size_t>(y) * width_;
    std::uint8_t* out = bitmap.scanLine(top + y) + static_cast<std::size_t>(left) * bpp;
    // A 5-6-5 bitmap takes the words' little-endian bytes as they are, and a 24-bit bitmap takes
    // them expanded through Word565ToColor.
    if (bitmap.pixelFormat() == PixelFormat::Rgb565)
      wordsToBytes(in, width_, out);
    else
      wordsToRgb24(in, width_, out);
  }
}

}  // namespace quarvel
