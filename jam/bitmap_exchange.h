// The canvas and single textures moved between a document and picture files (Windows bitmaps
// and PNG images, image/bitmap_file.h): everything the four bitmap commands do apart from
// their dialogs and redrawing, shared by the editor and quarvel-cli. Imports hand back the new
// pixels without touching the document, so a command can keep what they replace for undoing.
#pragma once

#include <stdexcept>
#include <string>

#include "jam/dither.h"
#include "jam/hwjam.h"
#include "image/bitmap.h"
#include "jam/packed_pixels.h"

namespace quarvel {

// An import the document cannot take; what() is the text of the error box.
class ImportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pixels for the rectangle of a canvas whose top-left corner is (left, top), packed as the
// undo history keeps them.
struct CanvasPatch {
  int left = 0;
  int top = 0;
  PackedPixels pixels;

  // Puts the pixels onto the canvas at their place, converted to its pixel format and clipped
  // to it.
  void restore(Bitmap& canvas) const { pixels.unpackInto(canvas, left, top); }
  // Heap bytes the patch holds.
  std::size_t storedBytes() const { return pixels.storedBytes(); }

  bool operator==(const CanvasPatch&) const = default;
};

// Writes the canvas to a picture file: a bitmap in the canvas's own pixel format, or a PNG
// (8-bit truecolour) when the name ends in ".png". Throws FileError or BitmapFileError.
void exportCanvas(const THWJAM& jam, const std::string& path);

// Reads a picture file for the whole canvas. Throws ImportRefused when the file is neither 24-bit
// (a PNG: 8-bit truecolour without alpha) nor 5-6-5 (tested first) or its size is not
// 256 x CanvasHeight; FileError or BitmapFileError when it cannot be read. The result keeps the
// file's pixel format; a 24-bit picture is dithered to 5-6-5 colours when colors asks for it.
Bitmap loadCanvasImport(const THWJAM& jam, const std::string& path,
                        ColorReduction colors = ColorReduction::Plain);

// Makes canvas the document's canvas and returns the one it replaces.
Bitmap replaceCanvas(THWJAM& jam, Bitmap canvas);

// A texture too large to be made into a picture; what() is the text of the error box and names
// the texture's size.
class TextureTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every picture made from a texture header's size passes here first: throws TextureTooLarge,
// before anything is allocated, when the texture has more pixels than any picture file may hold
// (kMaxBitmapPixels), as its header can claim up to 65535 x 65535.
void checkTexturePictureSize(const THWJAM_HEADER& texture);

// The texture's rectangle of the canvas as a 24-bit bitmap of the texture's size; where the
// rectangle reaches past the canvas the pixels are black. Throws TextureTooLarge
// (checkTexturePictureSize).
Bitmap textureBitmap(const Bitmap& canvas, const THWJAM_HEADER& texture);

// Writes textureBitmap to a 24-bit bitmap file, or a PNG when the name ends in ".png". Throws
// TextureTooLarge (nothing written), FileError or BitmapFileError.
void exportTexture(const THWJAM& jam, const THWJAM_HEADER& texture, const std::string& path);

// The refusal of an import onto a texture that has an area but none of it on the canvas.
extern const char* const kTextureOffCanvas;

// True when the texture has an area and no pixel of it lies on the canvas: an import there would
// change nothing.
bool textureOffCanvas(const THWJAM& jam, const THWJAM_HEADER& texture);

// Reads a picture file of any pixel format (a PNG's alpha dropped) for the texture's rectangle.
// Throws ImportRefused, before the file is read, when the texture lies off the canvas
// (kTextureOffCanvas), and when the file's size is not the texture's; FileError or BitmapFileError when it cannot be read. The
// result is the part of the rectangle that lies on the canvas, in the canvas's pixel format
// (empty when none does). With ColorReduction::Dither the whole picture is dithered to 5-6-5
// colours first (a 5-6-5 file stays as it is).
CanvasPatch loadTextureImport(const THWJAM& jam, const THWJAM_HEADER& texture, const std::string& path,
                              ColorReduction colors = ColorReduction::Plain);

// Puts the patch's pixels onto the canvas and returns the pixels they replaced, as a patch of
// the same place; applying that one restores the canvas.
CanvasPatch applyPatch(Bitmap& canvas, const CanvasPatch& patch);

}  // namespace quarvel
