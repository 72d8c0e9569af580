// The changes the editor makes to a document: textures appended, deleted and edited, the canvas
// height changed (the bitmap imports are in jam/bitmap_exchange.h). Each change hands back what
// is needed to take it back, and no more (a header, the pixels of a rectangle, dropped rows), so
// undo steps stay small.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/hwjam.h"

namespace quarvel {

// Canvas areas that no texture owns any more: a deleted texture's rectangle, the new rows of a
// canvas that grows.
constexpr Color kFreeAreaColor = 0x68B8C8;
constexpr int kMaxCanvasHeight = 768;
// TextureCount is a signed 16-bit field.
constexpr int kMaxTextureCount = 32767;
constexpr const char* kTextureTableFull = "Error: A JAM holds at most 32767 textures.";
// The highest texture ID the game reads.
constexpr int kHighestTextureID = 1791;

// A new texture: 256 x 64 at the top left, flags 0x1000, and in the bytes the editor does not
// interpret what the game's own textures carry there.
inline constexpr THWJAM_HEADER kNewTextureTemplate = [] {
  THWJAM_HEADER h;
  h.Width = 256;
  h.Height = 64;
  h.Flags = 0x1000;
  h.Reserved1[8] = 0xFF;  // header bytes 16 and 17
  h.Reserved1[9] = 0xFF;
  h.Reserved2[5] = 0x10;  // header byte 27
  h.Reserved2[9] = 0x20;  // header byte 31
  return h;
}();

// The name the editor's Add texture uses.
inline constexpr THWJAM_HEADER NewTextureTemplate = kNewTextureTemplate;

// The part of the rectangle that lies inside the bitmap, with its present pixels (packed).
CanvasPatch copyPixels(const Bitmap& bitmap, int left, int top, int width, int height);

// Sets the pixels at the given positions (y * width + x) to one colour.
void setPixels(Bitmap& bitmap, std::span<const std::int32_t> positions, Color color);

// ---- The header table ----

// Appends a header. Throws JamRangeError (kTextureTableFull) when the table is full.
void appendTexture(THWJAM& jam, const THWJAM_HEADER& header);
// Takes the last header off the table (the reverse of appendTexture) and returns it.
THWJAM_HEADER removeLastTexture(THWJAM& jam);

struct DeletedTexture {
  int index = 0;
  THWJAM_HEADER header;
  CanvasPatch pixels;  // the texture's rectangle (clipped to the canvas) as it was before the fill
};

// Removes header index (the ones after it move down) and fills its rectangle, clipped to the
// canvas, with kFreeAreaColor; pixels of other textures in that rectangle are painted over too.
// Throws std::out_of_range for an index outside the table.
DeletedTexture deleteTexture(THWJAM& jam, int index);
// The reverse of deleteTexture: the header goes back to its place and the pixels come back.
void restoreTexture(THWJAM& jam, const DeletedTexture& deleted);

// Replaces header index and returns the one it held.
THWJAM_HEADER replaceHeader(THWJAM& jam, int index, const THWJAM_HEADER& header);

// The values of a header shown and edited one by one, in the order of the editor's field labels.
enum class HeaderField { TextureID, Left, Top, Width, Height, Flags };

// The value as the tree shows it and the value prompts offer it.
std::int64_t fieldValue(const THWJAM_HEADER& header, HeaderField field);

// Throws JamRangeError when the header's Offset gives no left and top that can be edited: a
// negative Offset, or a top beyond 65535 rows.
void checkPositionEditable(const THWJAM_HEADER& header);

// The header with one value set. Left and Top rewrite Offset from the other coordinate as it is
// now; neither is limited, so a left above 255 runs on into the following rows.
THWJAM_HEADER withField(THWJAM_HEADER header, HeaderField field, std::uint16_t value);

// ---- The canvas height ----

struct CanvasResize {
  int oldHeight = 0;
  int newHeight = 0;
  CanvasPatch droppedRows;  // the rows a shrinking canvas lost, else empty
};

// Sets CanvasHeight and the canvas to height rows (0 to kMaxCanvasHeight). Rows that stay keep
// their pixels; new rows are filled with kFreeAreaColor; rows beyond the new height are handed
// back. Texture headers are not touched.
CanvasResize resizeCanvas(THWJAM& jam, int height);
// The reverse of resizeCanvas.
void restoreCanvasSize(THWJAM& jam, const CanvasResize& resize);

}  // namespace quarvel
