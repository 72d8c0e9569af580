// make-samples: writes the bundled example sheet and the fuzzing seed corpora.
//   make-samples example OUT.jam
//   make-samples seeds DIR        seeds of the JAM loader
//   make-samples bmp-seeds DIR    seeds of the bitmap reader
//   make-samples png-seeds DIR    seeds of the PNG reader
//   make-samples sheet-seeds DIR  seeds of the sheet.json reader
#include <cstdio>
#include <string>

#include "jam/sheet_folder.h"
#include "platform/file_io.h"
#include "tools/sample_bitmaps.h"
#include "tools/sample_documents.h"
#include "tools/sample_pngs.h"

int main(int argc, char** argv) {
  using namespace quarvel;
  if (argc != 3) {
    std::fprintf(stderr, "Usage: make-samples example OUT.jam | make-samples seeds DIR | make-samples bmp-seeds DIR | "
                 "make-samples png-seeds DIR | make-samples sheet-seeds DIR\n");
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
    if (what == "sheet-seeds") {
      // The example's description as unpack writes it, and a small one with the optional
      // fields: an offset between two pixels, a texture without a picture.
      samples::CollectingReporter reporter;
      THWJAM jam(reporter);
      samples::makeExample(jam);
      SheetDescription example{jam.CanvasHeight, {}};
      for (std::size_t i = 0; i < jam.Headers.size(); ++i)
        example.textures.push_back({texturePictureName(i, jam.Headers[i]), jam.Headers[i]});
      SheetDescription small{16, {{"a.png", samples::header(3, 2, 8, 4, 7, 0x1000)}, {std::nullopt, samples::header(0, 0, 0, 5, 8, 0)}}};
      small.textures[0].header.Offset += 1;
      for (const auto& [name, sheet] : {std::pair<const char*, const SheetDescription&>{"example", example}, {"small", small}}) {
        const std::string text = sheetJson(sheet);
        writeFileAtomically(where + "/" + name + ".json", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-samples: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "make-samples: unknown target '%s'\n", what.c_str());
  return 2;
}
