// Documents built by the project's own code: the bundled example sheet, the largest sheet the
// editor allows (for benchmarks), and small damaged files for the fuzzing seed corpus.
#pragma once

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "jam/hwjam.h"

namespace quarvel::samples {

// Collects the document's messages instead of showing them.
class CollectingReporter : public ErrorReporter {
 public:
  void showError(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

// A texture header: its position, size, ID and flags, and in the bytes the editor does not
// interpret what the game's sheets commonly carry there.
THWJAM_HEADER header(int left, int top, int width, int height, int id, int flags);

// A document made in memory: counts, headers and a 24-bit canvas, ready to save.
void makeEmpty(THWJAM& jam, int textureCount, int canvasHeight);

// The bundled example: seven textures of different sizes and flags on a 128-row canvas, with
// flat areas, stripes, gradients and noise, and a few pure-black pixels.
void makeExample(THWJAM& jam);

// 768 rows and 1792 textures with mixed content (noise, flat areas, gradients, stripes).
void makeLargest(THWJAM& jam);

// The largest sheet with small textures added up to the most a file can declare (32,767).
void makeMostTextures(THWJAM& jam);

// Named byte streams for the fuzzing seed corpus: valid files and damaged ones.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fuzzSeeds();

}  // namespace quarvel::samples
