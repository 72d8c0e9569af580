/*
 * Moves the canvas and single textures between a document and picture files through loadBitmapFile
 * and saveBitmapFile, refusing imports whose format, size or place the document cannot take. The
 * import functions only read the document: they return the new pixels as a Bitmap or a
 * CanvasPatch. replaceCanvas and applyPatch are the only functions here that change it, and each
 * returns what it replaced so a command can undo. The code dereferences jam.Canvas throughout, so
 * a document passed in must have a canvas.
 */
#include "jam/bitmap_exchange.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "image/bitmap_file.h"

namespace quarvel {

namespace {

// The refusal text for a picture of the wrong size: dimensionMessage(256, 100) ends in "(Width:
// 256; Height: 100)!".
std::string dimensionMessage(int width, int height) {
  return "Error: The bitmap must have the same dimensions as the original image (Width: " + std::to_string(width) +
         "; Height: " + std::to_string(height) + ")!";
}

}  // namespace

void exportCanvas(const THWJAM& jam, const std::string& path) { saveBitmapFile(path, *jam.Canvas); }

Bitmap loadCanvasImport(const THWJAM& jam, const std::string& path, ColorReduction colors) {
  LoadedBitmap loaded = loadBitmapFile(path);
  // The format is tested before the size, so a file that is wrong in both ways is refused for its
  // format.
  if (loaded.info.format == FilePixelFormat::Other)
    throw ImportRefused("Error: Hardware-Graphics must be in 16- or 24-Bit-Format");
  if (loaded.info.width != kCanvasWidth || loaded.info.height != jam.CanvasHeight)
    throw ImportRefused(dimensionMessage(kCanvasWidth, jam.CanvasHeight));
  // With Plain the bitmap comes back as loaded, in the file's own pixel format; with Dither a
  // 24-bit picture stays 24-bit but every colour is moved onto a 5-6-5 value.
  return reduceColors(std::move(loaded.bitmap), colors);
}

// std::exchange moves the new canvas in and hands back the old one, so nothing is copied.
Bitmap replaceCanvas(THWJAM& jam, Bitmap canvas) { return std::exchange(*jam.Canvas, std::move(canvas)); }

void checkTexturePictureSize(const THWJAM_HEADER& texture) {
  // The product is taken in 64 bits because 65535 x 65535 = 4,294,836,225 would overflow int after
  // the 16-bit fields are promoted.
  if (std::uint64_t{texture.Width} * texture.Height > kMaxBitmapPixels)
    throw TextureTooLarge("Error: The texture is too large for a picture (" + std::to_string(texture.Width) + " x " +
                          std::to_string(texture.Height) + " pixels; at most " + std::to_string(kMaxBitmapPixels) +
                          " are made).");
}

Bitmap textureBitmap(const Bitmap& canvas, const THWJAM_HEADER& texture) {
  checkTexturePictureSize(texture);
  // Only the part of the rectangle that lies on the canvas is copied into out; the rest of out
  // stays as it was created.
  Bitmap out(texture.Width, texture.Height, PixelFormat::Rgb24);
  copyRect(canvas, texture.left(), texture.top(), texture.Width, texture.Height, out, 0, 0);
  return out;
}

void exportTexture(const THWJAM& jam, const THWJAM_HEADER& texture, const std::string& path) {
  saveBitmapFile(path, textureBitmap(*jam.Canvas, texture));
}

const char* const kTextureOffCanvas = "The texture lies outside the canvas; nothing was imported.";

bool textureOffCanvas(const THWJAM& jam, const THWJAM_HEADER& texture) {
  // A texture without area is never off the canvas, so its import goes on to the size check and
  // gives an empty patch.
  if (texture.Width == 0 || texture.Height == 0) return false;
  const Bitmap& canvas = *jam.Canvas;
  // 64-bit: a left or top far off the canvas plus the size must not wrap.
  const long long left = texture.left(), top = texture.top();
  // Worked example: left -10 with Width 10 gives left + Width = 0, so the texture is off; left 256
  // on a 256-wide canvas is off too.
  return left >= canvas.width() || top >= canvas.height() || left + texture.Width <= 0 ||
         top + texture.Height <= 0;
}

CanvasPatch loadTextureImport(const THWJAM& jam, const THWJAM_HEADER& texture, const std::string& path,
                              ColorReduction colors) {
  // This runs before loadBitmapFile, so an import that could change nothing never opens the file.
  if (textureOffCanvas(jam, texture)) throw ImportRefused(kTextureOffCanvas);
  LoadedBitmap loaded = loadBitmapFile(path);
  if (loaded.info.width != texture.Width || loaded.info.height != texture.Height)
    throw ImportRefused(dimensionMessage(texture.Width, texture.Height));
  // Dithered as a whole, so the error spreads as in the picture, also across the canvas's edge.
  loaded.bitmap = reduceColors(std::move(loaded.bitmap), colors);

  // Only the part of the rectangle on the canvas; the rest would be dropped anyway.
  const Bitmap& canvas = *jam.Canvas;
  // Worked example: left -5, Width 20 on a 256-wide canvas gives left 0 and right 15. The patch is
  // 15 wide, and its pixels are read from x = 0 - (-5) = 5 of the picture. Right and bottom are
  // clamped from left and top, so the patch's size is never negative.
  const int left = std::clamp(texture.left(), 0, canvas.width());
  const int top = std::clamp(texture.top(), 0, canvas.height());
  const int right = std::clamp(texture.left() + texture.Width, left, canvas.width());
  const int bottom = std::clamp(texture.top() + texture.Height, top, canvas.height());
  // The patch is made in the canvas's format, so it can go straight back onto the canvas.
  Bitmap pixels(right - left, bottom - top, canvas.pixelFormat());
  copyRect(loaded.bitmap, left - texture.left(), top - texture.top(), right - left, bottom - top, pixels, 0, 0);
  return {left, top, PackedPixels(pixels)};
}

CanvasPatch applyPatch(Bitmap& canvas, const CanvasPatch& patch) {
  // What the patch covers on the canvas (all of it, for the patches an import makes).
  const int left = std::clamp(patch.left, 0, canvas.width());
  const int top = std::clamp(patch.top, 0, canvas.height());
  const int right = std::clamp(patch.left + patch.pixels.width(), left, canvas.width());
  const int bottom = std::clamp(patch.top + patch.pixels.height(), top, canvas.height());
  CanvasPatch before{left, top, PackedPixels::fromArea(canvas, left, top, right - left, bottom - top)};
  // before must be taken first; if the patch were put on the canvas first, before would hold the
  // new pixels and undo would change nothing.
  patch.restore(canvas);
  return before;
}

}  // namespace quarvel
