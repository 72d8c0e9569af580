// make-samples: writes the bundled example sheet and the fuzzing seed corpus.
//   make-samples example OUT.jam
//   make-samples seeds DIR
#include <cstdio>
#include <string>

#include "platform/file_io.h"
#include "tools/sample_documents.h"

int main(int argc, char** argv) {
  using namespace quarvel;
  if (argc != 3) {
    std::fprintf(stderr, "Usage: make-samples example OUT.jam | make-samples seeds DIR\n");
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-samples: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "make-samples: unknown target '%s'\n", what.c_str());
  return 2;
}
