/*
 * Edits to a document's texture table and canvas, each returning what undo needs. deleteTexture
 * keeps the header and the pixels under it before painting them kFreeAreaColor, resizeCanvas keeps
 * the rows it drops, and replaceHeader returns the old header. restoreTexture and
 * restoreCanvasSize put these back and expect the document as the matching edit left it; putBack
 * throws std::logic_error when the kept pixels do not fit. After every change to Headers,
 * TextureCount is set to its size.
 */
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

std::size_t pixelOffset(const Bitmap& bitmap, int x) {
  return static_cast<std::size_t>(x) * bytesPerPixel(bitmap.pixelFormat());
}

void syncCount(THWJAM& jam) { jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size()); }

// Puts kept pixels back where they came from. They always fit, as the canvas is back in the
// state they were taken from; anything else is a fault, not something to clip quietly.
void putBack(Bitmap& canvas, const CanvasPatch& patch) {
  const PackedPixels& pixels = patch.pixels;
  if (pixels.width() == 0 || pixels.height() == 0) return;
  // The format is checked too, as restore would otherwise convert the pixels instead of putting
  // back the exact bytes.
  if (pixels.pixelFormat() != canvas.pixelFormat() || patch.left < 0 || patch.top < 0 ||
      patch.left + pixels.width() > canvas.width() || patch.top + pixels.height() > canvas.height())
    throw std::logic_error("The kept pixels do not fit the canvas");
  patch.restore(canvas);
}

// Fills a rectangle that lies inside the bitmap: one row pixel by pixel, the others copied.
void fillArea(Bitmap& bitmap, int left, int top, int width, int height, Color color) {
  if (width <= 0 || height <= 0) return;
  // The first row goes through setPixel, which converts the colour to the bitmap's format; the
  // other rows copy its bytes. The rectangle is not clipped, so callers must pass one inside the
  // bitmap.
  for (int x = left; x < left + width; ++x) bitmap.setPixel(x, top, color);
  const std::uint8_t* first = bitmap.scanLine(top) + pixelOffset(bitmap, left);
  const std::size_t line = static_cast<std::size_t>(width) * bytesPerPixel(bitmap.pixelFormat());
  for (int y = top + 1; y < top + height; ++y) std::memcpy(bitmap.scanLine(y) + pixelOffset(bitmap, left), first, line);
}

}  // namespace

CanvasPatch copyPixels(const Bitmap& bitmap, int left, int top, int width, int height) {
  // 64-bit bounds: a texture's right and bottom edges may lie far beyond any canvas.
  const std::int64_t x0 = std::max<std::int64_t>(left, 0), y0 = std::max<std::int64_t>(top, 0);
  // Worked example: left -3, width 10 gives x0 0 and x1 7. A negative width counts as 0. A
  // rectangle with nothing on the bitmap gives an empty patch at (0, 0).
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{left} + std::max(width, 0), bitmap.width());
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + std::max(height, 0), bitmap.height());
  if (x0 >= x1 || y0 >= y1) return {0, 0, PackedPixels::fromArea(bitmap, 0, 0, 0, 0)};
  const int x = static_cast<int>(x0), y = static_cast<int>(y0);
  return {x, y, PackedPixels::fromArea(bitmap, x, y, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0))};
}

void setPixels(Bitmap& bitmap, std::span<const std::int32_t> positions, Color color) {
  const int width = bitmap.width();
  const std::int64_t count = std::int64_t{width} * bitmap.height();
  for (const std::int32_t p : positions) {
    // The positions checked before a bad one have already been set when it throws.
    if (p < 0 || p >= count) throw std::out_of_range("Pixel position outside the canvas");
    bitmap.setPixel(p % width, p / width, color);
  }
}

void appendTexture(THWJAM& jam, const THWJAM_HEADER& header) {
  // Full at kMaxTextureCount, which also keeps the int16 TextureCount in range.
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
  // The pixels are copied before the fill, and the fill uses the clipped area of the copy, so it
  // never reaches past the canvas.
  deleted.pixels = copyPixels(canvas, h.left(), h.top(), h.Width, h.Height);
  jam.Headers.erase(jam.Headers.begin() + index);
  syncCount(jam);
  const CanvasPatch& area = deleted.pixels;
  fillArea(canvas, area.left, area.top, area.pixels.width(), area.pixels.height(), kFreeAreaColor);
  return deleted;
}

void restoreTexture(THWJAM& jam, const DeletedTexture& deleted) {
  // index may equal the table's size, which puts the texture back at the end.
  if (deleted.index < 0 || static_cast<std::size_t>(deleted.index) > jam.Headers.size())
    throw std::out_of_range("No place for texture " + std::to_string(deleted.index));
  if (jam.Headers.size() >= static_cast<std::size_t>(kMaxTextureCount))
    throw std::logic_error("The header table is full");
  // putBack runs before the insert, so a patch that does not fit throws with the table unchanged.
  putBack(canvasOf(jam), deleted.pixels);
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
  // Reached only by a value outside the listed fields.
  return 0;
}

void checkPositionEditable(const THWJAM_HEADER& header) {
  // Thrown before Offset is touched, so a refused edit leaves the header as it was.
  if (header.Offset < 0 || header.top() > 65535)
    throw JamRangeError("Error: The texture's offset " + std::to_string(header.Offset) +
                        " gives no position on the canvas that can be edited.");
}

THWJAM_HEADER withField(THWJAM_HEADER header, HeaderField field, std::uint16_t value) {
  switch (field) {
    // These fields take the value as it is, without checks.
    case HeaderField::TextureID: header.TextureID = value; break;
    case HeaderField::Width: header.Width = value; break;
    case HeaderField::Height: header.Height = value; break;
    case HeaderField::Flags: header.Flags = value; break;
    case HeaderField::Left:
    case HeaderField::Top: {
      checkPositionEditable(header);
      // The coordinate not being edited keeps its current value, so moving along one axis keeps
      // the other.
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
  // Rows are kept only when the canvas shrinks; when it grows, droppedRows stays empty.
  if (height < resize.oldHeight)
    resize.droppedRows = copyPixels(canvas, 0, height, canvas.width(), resize.oldHeight - height);
  canvas.setHeight(height);
  jam.CanvasHeight = static_cast<std::int16_t>(height);
  // When shrinking, the height passed here is negative and nothing is filled; when growing from
  // 100 to 120, rows 100 to 119 are filled.
  fillArea(canvas, 0, resize.oldHeight, canvas.width(), height - resize.oldHeight, kFreeAreaColor);
  return resize;
}

void restoreCanvasSize(THWJAM& jam, const CanvasResize& resize) {
  Bitmap& canvas = canvasOf(jam);
  // Any other height means this resize was not the last change, so the kept rows would land in the
  // wrong place.
  if (canvas.height() != resize.newHeight) throw std::logic_error("The canvas is not the size it was resized to");
  canvas.setHeight(resize.oldHeight);
  jam.CanvasHeight = static_cast<std::int16_t>(resize.oldHeight);
  // The dropped rows start at newHeight, which lies on the canvas again once its old height is
  // back; rows a growth added are cut off by setHeight.
  putBack(canvas, resize.droppedRows);
}

}  // namespace quarvel
