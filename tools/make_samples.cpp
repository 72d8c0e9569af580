// make-samples: writes the bundled example sheet and the fuzzing seed corpora.
//   make-samples example OUT.jam
//   make-samples seeds DIR        seeds of the JAM loader
//   make-samples bmp-seeds DIR    seeds of the bitmap reader
//   make-samples png-seeds DIR    seeds of the PNG reader
#include <cstdio>
#include <string>

#include "platform/file_io.h"
#include "tools/sample_bitmaps.h"
#include "tools/sample_documents.h"
#include "tools/sample_pngs.h"

int main(int argc, char** argv) {
  using namespace quarvel;
  if (argc != 3) {
    std::fprintf(stderr, "Usage: make-samples example OUT.jam | make-samples seeds DIR | make-samples bmp-seeds DIR | "
                 "make-samples png-seeds DIR\n");
    return 2;
  }
  const std::string what = argv[1], where = argv[2];
  try {
    if (what == "example") {
      samples::CollectingReporter reporter;
      THWJAM jam(reporter);
      samples::makeExample(jam);
      writeFileAtomically(where, jam.encodeFile());
      return 0;
    }
    if (what == "seeds") {
      for (const auto& [name, bytes] : samples::fuzzSeeds()) writeFileAtomically(where + "/" + name + ".jam", bytes);
      return 0;
    }
    if (what == "bmp-seeds") {
      for (const auto& [name, bytes] : samples::bmpFuzzSeeds()) writeFileAtomically(where + "/" + name + ".bmp", bytes);
      return 0;
    }
    if (what == "png-seeds") {
      for (const auto& [name, bytes] : samples::pngFuzzSeeds()) writeFileAtomically(where + "/" + name + ".png", bytes);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-samples: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "make-samples: unknown target '%s'\n", what.c_str());
  return 2;
}
