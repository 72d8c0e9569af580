/*
 * Repacks the textures by merging those that share an offset and a size into one piece, packing
 * the pieces and redrawing them onto a fresh canvas copied from one texture of each piece. Only
 * the band of rows that differs is kept, as before and after patches. The document is first
 * changed by redoRepack, after every step that can throw, so a PackError leaves it untouched and
 * the first application follows the same path as a redo.
 */
#include "jam/texture_repack.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "jam/document_edits.h"
#include "jam/texture_packer.h"

namespace quarvel {

namespace {

// The rows where two canvases of one size differ, as the first row and the count.
std::pair<int, int> changedRows(const Bitmap& a, const Bitmap& b) {
  // Both canvases must have the same height and row length. moved is built from canvas's width,
  // height and pixel format, which keeps that true.
  int first = -1, last = -1;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.scanLine(y), b.scanLine(y), a.bytesPerLine()) == 0) continue;
    if (first < 0) first = y;
    last = y;
  }
  // If rows 3 and 7 differ, the result is {3, 5}, which takes in the unchanged rows 4 to 6 between
  // them. Identical canvases give {0, 0}.
  return first < 0 ? std::pair{0, 0} : std::pair{first, last - first + 1};
}

void setOffsets(THWJAM& jam, const std::vector<std::int32_t>& offsets) {
  // offsets must hold one entry for each header, in table order, as both lists in TextureRepack
  // do.
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) jam.Headers[i].Offset = offsets[i];
}

}  // namespace

TextureRepack repackTextures(THWJAM& jam) {
  const Bitmap& canvas = *jam.Canvas;
  // One piece per distinct rectangle with an area.
  std::map<std::tuple<std::int32_t, int, int>, std::size_t> pieceOf;
  std::vector<std::size_t> firstTexture;  // per piece
  std::vector<PackSize> sizes;
  // -1 marks a texture without an area; later steps keep its old Offset.
  std::vector<std::ptrdiff_t> piece(jam.Headers.size(), -1);
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    const THWJAM_HEADER& h = jam.Headers[i];
    if (h.Width == 0 || h.Height == 0) continue;
    if (h.Width > kCanvasWidth)
      throw PackError("Texture " + std::to_string(i) + " (ID " + std::to_string(h.TextureID) + ") is " +
                      std::to_string(h.Width) + " pixels wide; the canvas is " + std::to_string(kCanvasWidth) +
                      ".");
    // sizes.size() becomes the new piece's index only when the key is new; a repeat gets the index
    // its first texture was given.
    const auto [it, added] = pieceOf.try_emplace({h.Offset, h.Width, h.Height}, sizes.size());
    if (added) {
      sizes.push_back({h.Width, h.Height});
      firstTexture.push_back(i);
    }
    piece[i] = static_cast<std::ptrdiff_t>(it->second);
  }
  // The canvas height is the row limit, so the canvas is never made taller.
  const std::optional<PackResult> packed = packRectangles(sizes, kCanvasWidth, canvas.height());
  if (!packed)
    throw PackError("The textures do not fit on the canvas's " + std::to_string(canvas.height()) + " rows (they need at least " +
                    std::to_string(packLowerBound(sizes, kCanvasWidth)) + ").");

  TextureRepack repack;
  repack.rowsUsed = packed->rowsUsed;
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    repack.oldOffsets.push_back(jam.Headers[i].Offset);
    const std::ptrdiff_t p = piece[i];
    repack.newOffsets.push_back(p < 0 ? jam.Headers[i].Offset
                                      : THWJAM_HEADER::offsetOf(packed->positions[static_cast<std::size_t>(p)].left,
                                                                packed->positions[static_cast<std::size_t>(p)].top));
  }

  Bitmap moved(canvas.width(), canvas.height(), canvas.pixelFormat());
  moved.fill(kFreeAreaColor);
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    // Each piece's pixels are read once, from the first texture that made it.
    const Bitmap picture = textureBitmap(canvas, jam.Headers[firstTexture[p]]);
    copyRect(picture, 0, 0, picture.width(), picture.height(), moved, packed->positions[p].left,
             packed->positions[p].top);
  }
  // Textures without an area cover nothing, so the rest of the canvas is free now.
  const auto [top, rows] = changedRows(canvas, moved);
  repack.before = copyPixels(canvas, 0, top, kCanvasWidth, rows);
  repack.after = copyPixels(moved, 0, top, kCanvasWidth, rows);
  // The offsets and pixels in jam change only here, after everything that can throw.
  redoRepack(jam, repack);
  return repack;
}

void undoRepack(THWJAM& jam, const TextureRepack& repack) {
  setOffsets(jam, repack.oldOffsets);
  applyPatch(*jam.Canvas, repack.before);
}

void redoRepack(THWJAM& jam, const TextureRepack& repack) {
  setOffsets(jam, repack.newOffsets);
  applyPatch(*jam.Canvas, repack.after);
}

}  // namespace quarvel
