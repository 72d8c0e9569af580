#include "jam/document_edits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quarvel {

namespace {

Bitmap& canvasOf(THWJAM& jam) {
  if (!jam.Canvas) throw std::logic_error("The document has no canvas");
  return *jam.Canvas;
}

void checkIndex(const THWJAM& jam, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= jam.Headers.size())
    throw std::out_of_range("No texture " + std::to_string(index));
}

std::size_t rowBytes(const PixelBlock& block) {
  return static_cast<std::size_t>(block.width) * bytesPerPixel(block.format);
}

std::size_t pixelOffset(const Bitmap& bitmap, int x) {
  return static_cast<std::size_t>(x) * bytesPerPixel(bitmap.pixelFormat());
}

void syncCount(THWJAM& jam) { jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size()); }

void checkFits(const Bitmap& bitmap, const PixelBlock& block) {
  if (block.format != bitmap.pixelFormat() || block.left < 0 || block.top < 0 ||
      block.left + block.width > bitmap.width() || block.top + block.height > bitmap.height() ||
      block.bytes.size() != rowBytes(block) * static_cast<std::size_t>(block.height))
    throw std::logic_error("The pixel block does not fit the canvas");
}

// Copies the block's pixels into the bitmap.
void writePixels(Bitmap& bitmap, const PixelBlock& block) {
  if (block.empty()) return;
  checkFits(bitmap, block);
  const std::size_t line = rowBytes(block);
  for (int y = 0; y < block.height; ++y)
    std::memcpy(bitmap.scanLine(block.top + y) + pixelOffset(bitmap, block.left),
                block.bytes.data() + static_cast<std::size_t>(y) * line, line);
}

// Fills a rectangle that lies inside the bitmap: one row pixel by pixel, the others copied.
void fillArea(Bitmap& bitmap, int left, int top, int width, int height, Color color) {
  if (width <= 0 || height <= 0) return;
  for (int x = left; x < left + width; ++x) bitmap.setPixel(x, top, color);
  const std::uint8_t* first = bitmap.scanLine(top) + pixelOffset(bitmap, left);
  const std::size_t line = static_cast<std::size_t>(width) * bytesPerPixel(bitmap.pixelFormat());
  for (int y = top + 1; y < top + height; ++y) std::memcpy(bitmap.scanLine(y) + pixelOffset(bitmap, left), first, line);
}

}  // namespace

PixelBlock copyPixels(const Bitmap& bitmap, int left, int top, int width, int height) {
  PixelBlock block;
  block.format = bitmap.pixelFormat();
  // 64-bit bounds: a texture's right and bottom edges may lie far beyond any canvas.
  const std::int64_t x0 = std::max<std::int64_t>(left, 0), y0 = std::max<std::int64_t>(top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{left} + std::max(width, 0), bitmap.width());
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + std::max(height, 0), bitmap.height());
  if (x0 >= x1 || y0 >= y1) return block;
  block.left = static_cast<int>(x0);
  block.top = static_cast<int>(y0);
  block.width = static_cast<int>(x1 - x0);
  block.height = static_cast<int>(y1 - y0);
  const std::size_t line = rowBytes(block);
  block.bytes.resize(line * static_cast<std::size_t>(block.height));
  for (int y = 0; y < block.height; ++y)
    std::memcpy(block.bytes.data() + static_cast<std::size_t>(y) * line,
                bitmap.scanLine(block.top + y) + pixelOffset(bitmap, block.left), line);
  return block;
}

void exchangePixels(Bitmap& bitmap, PixelBlock& block) {
  if (block.empty()) return;
  checkFits(bitmap, block);
  const std::size_t line = rowBytes(block);
  for (int y = 0; y < block.height; ++y) {
    std::uint8_t* canvas = bitmap.scanLine(block.top + y) + pixelOffset(bitmap, block.left);
    std::uint8_t* stored = block.bytes.data() + static_cast<std::size_t>(y) * line;
    std::swap_ranges(canvas, canvas + line, stored);
  }
}

void setPixels(Bitmap& bitmap, std::span<const std::int32_t> positions, Color color) {
  const int width = bitmap.width();
  const std::int64_t count = std::int64_t{width} * bitmap.height();
  for (const std::int32_t p : positions) {
    if (p < 0 || p >= count) throw std::out_of_range("Pixel position outside the canvas");
    bitmap.setPixel(p % width, p / width, color);
  }
}

void exchangeCanvas(THWJAM& jam, Bitmap& other) {
  if (other.width() != kCanvasWidth || other.height() > kMaxCanvasHeight)
    throw std::invalid_argument("A canvas is 256 pixels wide and at most 768 rows high");
  std::swap(canvasOf(jam), other);
  jam.CanvasHeight = static_cast<std::int16_t>(jam.Canvas->height());
}

void appendTexture(THWJAM& jam, const THWJAM_HEADER& header) {
  if (jam.Headers.size() >= static_cast<std::size_t>(kMaxTextureCount))
    throw JamRangeError(kTextureTableFull);
  jam.Headers.push_back(header);
  syncCount(jam);
}

THWJAM_HEADER removeLastTexture(THWJAM& jam) {
  if (jam.Headers.empty()) throw std::out_of_range("No texture to remove");
  const THWJAM_HEADER last = jam.Headers.back();
  jam.Headers.pop_back();
  syncCount(jam);
  return last;
}

DeletedTexture deleteTexture(THWJAM& jam, int index) {
  checkIndex(jam, index);
  Bitmap& canvas = canvasOf(jam);
  DeletedTexture deleted;
  deleted.index = index;
  deleted.header = jam.Headers[static_cast<std::size_t>(index)];
  const THWJAM_HEADER& h = deleted.header;
  deleted.pixels = copyPixels(canvas, h.left(), h.top(), h.Width, h.Height);
  jam.Headers.erase(jam.Headers.begin() + index);
  syncCount(jam);
  const PixelBlock& area = deleted.pixels;
  fillArea(canvas, area.left, area.top, area.width, area.height, kFreeAreaColor);
  return deleted;
}

void restoreTexture(THWJAM& jam, const DeletedTexture& deleted) {
  if (deleted.index < 0 || static_cast<std::size_t>(deleted.index) > jam.Headers.size())
    throw std::out_of_range("No place for texture " + std::to_string(deleted.index));
  if (jam.Headers.size() >= static_cast<std::size_t>(kMaxTextureCount))
    throw std::logic_error("The header table is full");
  writePixels(canvasOf(jam), deleted.pixels);
  jam.Headers.insert(jam.Headers.begin() + deleted.index, deleted.header);
  syncCount(jam);
}

THWJAM_HEADER replaceHeader(THWJAM& jam, int index, const THWJAM_HEADER& header) {
  checkIndex(jam, index);
  THWJAM_HEADER& slot = jam.Headers[static_cast<std::size_t>(index)];
  const THWJAM_HEADER old = slot;
  slot = header;
  return old;
}

std::int64_t fieldValue(const THWJAM_HEADER& header, HeaderField field) {
  switch (field) {
    case HeaderField::TextureID: return header.TextureID;
    case HeaderField::Left: return header.left();
    case HeaderField::Top: return header.top();
    case HeaderField::Width: return header.Width;
    case HeaderField::Height: return header.Height;
    case HeaderField::Flags: return header.Flags;
  }
  return 0;
}

void checkPositionEditable(const THWJAM_HEADER& header) {
  if (header.Offset < 0 || header.top() > 65535)
    throw JamRangeError("Error: The texture's offset " + std::to_string(header.Offset) +
                        " gives no position on the canvas that can be edited.");
}

THWJAM_HEADER withField(THWJAM_HEADER header, HeaderField field, std::uint16_t value) {
  switch (field) {
    case HeaderField::TextureID: header.TextureID = value; break;
    case HeaderField::Width: header.Width = value; break;
    case HeaderField::Height: header.Height = value; break;
    case HeaderField::Flags: header.Flags = value; break;
    case HeaderField::Left:
    case HeaderField::Top: {
      checkPositionEditable(header);
      const int left = field == HeaderField::Left ? value : header.left();
      const int top = field == HeaderField::Top ? value : header.top();
      header.Offset = THWJAM_HEADER::offsetOf(left, top);  // at most 65535 * 512 + 65535 * 2
      break;
    }
  }
  return header;
}

CanvasResize resizeCanvas(THWJAM& jam, int height) {
  if (height < 0 || height > kMaxCanvasHeight)
    throw std::out_of_range("Canvas height " + std::to_string(height) + " outside 0 to 768");
  Bitmap& canvas = canvasOf(jam);
  CanvasResize resize;
  resize.oldHeight = canvas.height();
  resize.newHeight = height;
  if (height < resize.oldHeight)
    resize.droppedRows = copyPixels(canvas, 0, height, canvas.width(), resize.oldHeight - height);
  canvas.setHeight(height);
  jam.CanvasHeight = static_cast<std::int16_t>(height);
  fillArea(canvas, 0, resize.oldHeight, canvas.width(), height - resize.oldHeight, kFreeAreaColor);
  return resize;
}

void restoreCanvasSize(THWJAM& jam, const CanvasResize& resize) {
  Bitmap& canvas = canvasOf(jam);
  if (canvas.height() != resize.newHeight) throw std::logic_error("The canvas is not the size it was resized to");
  canvas.setHeight(resize.oldHeight);
  jam.CanvasHeight = static_cast<std::int16_t>(resize.oldHeight);
  writePixels(canvas, resize.droppedRows);
}

}  // namespace quarvel
