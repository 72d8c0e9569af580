// Moving a document's textures, with their pixels, into the fewest canvas rows. The change
// hands back what undoing and redoing it need: the old and new positions and the canvas rows
// that changed, before and after.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/hwjam.h"

namespace quarvel {

// Textures that cannot be packed; what() says why, for the user.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TextureRepack {
  std::vector<std::int32_t> oldOffsets;  // per texture, in table order
  std::vector<std::int32_t> newOffsets;
  CanvasPatch before;  // the canvas rows the repack changed, as they were
  CanvasPatch after;   // the same rows as the repack left them
  int rowsUsed = 0;    // the rows the textures take now; the canvas keeps its height
};

// Packs the textures into the top of the canvas and moves their pixels along (a texture's part
// off the canvas arrives black, as an export shows it). Textures sharing one rectangle stay
// together; textures without an area keep their place; the canvas no texture covers afterwards
// gets the free-area colour. Throws PackError, leaving the document unchanged, when a texture
// is wider than the canvas or they do not fit on its rows.
TextureRepack repackTextures(THWJAM& jam);

// Takes a repack back, and does it again.
void undoRepack(THWJAM& jam, const TextureRepack& repack);
void redoRepack(THWJAM& jam, const TextureRepack& repack);

}  // namespace quarvel
