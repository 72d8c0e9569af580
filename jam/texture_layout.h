// How the textures of a sheet lie together: which overlap another, where a texture finds free
// space, and the canvas pixels of a texture carried to another place.
#pragma once

#include <optional>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/hwjam.h"
#include "jam/texture_geometry.h"

namespace quarvel {

// For every texture, whether its rectangle shares at least one pixel with another texture's.
// A texture without area (width or height 0) overlaps nothing.
std::vector<bool> overlappingTextures(const THWJAM& jam);

// The first place, scanning rows from the top and each row from the left, where texture `index`
// fits on the canvas without overlapping any other texture; nothing when no place does (or the
// texture has no area). Its own present place counts as free.
std::optional<TextureRect> firstFreePlace(const THWJAM& jam, int index);

// The canvas after the pixels of rectangle `from` were carried to (toLeft, toTop): the vacated
// area filled with the free-area colour (as a deleted texture's is) and the pixels landed at the
// new place, as a patch over both rectangles (clipped to the canvas). Applying it with
// applyPatch makes the move and hands back the patch that takes it back. Pixels of `from` off
// the canvas carry nothing: their place at the target keeps the fill or what was there.
CanvasPatch carriedPixels(const Bitmap& canvas, const TextureRect& from, int toLeft, int toTop);

}  // namespace quarvel
