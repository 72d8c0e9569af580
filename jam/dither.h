// Reducing 24-bit pictures to the canvas's 5-6-5 colours. The plain reduction keeps the top
// bits of each channel, so a smooth gradient turns into flat bands; dithering spreads each
// pixel's rounding error over its neighbours (Floyd-Steinberg, rows walked alternately left and
// right), so an area keeps its average colour.
#pragma once

#include "image/bitmap.h"

namespace quarvel {

// How pictures reach 5-6-5: the plain reduction unless dithering is asked for.
enum class ColorReduction { Plain, Dither };

// The picture with every pixel on a 5-6-5 colour (Word565ToColor of a word), reached by error
// diffusion in 5-6-5 steps. A 5-6-5 picture comes back unchanged, and so does every pixel of a
// 24-bit picture whose colours all lie on 5-6-5 values already (no error is ever spread).
Bitmap ditherTo565(const Bitmap& picture);

// ditherTo565 for ColorReduction::Dither, the picture itself for Plain.
Bitmap reduceColors(Bitmap picture, ColorReduction reduction);

}  // namespace quarvel
