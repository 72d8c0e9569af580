// Conversions between our bitmaps and Qt images for display.
#pragma once

#include <QImage>

#include "image/bitmap.h"

namespace quarvel {

// A copy of the bitmap as a 32-bit image (0xFFRRGGBB pixels).
QImage toQImage(const Bitmap& bitmap);

// Copies the bitmap's pixels into an image of the same size in Format_RGB32 or
// Format_ARGB32 (resized when it differs).
void copyToImage(const Bitmap& bitmap, QImage& image);

}  // namespace quarvel
