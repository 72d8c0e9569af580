// Fuzzes the reader of sheet.json. Every input must either be refused with SheetError or give
// a description that, written again, reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jam/sheet_folder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarvel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SheetDescription sheet;
  try {
    sheet = parseSheetJson(text, "sheet.json");
  } catch (const SheetError&) {
    return 0;
  }
  const SheetDescription again = parseSheetJson(sheetJson(sheet), "sheet.json");
  check(again.canvasHeight == sheet.canvasHeight);
  check(again.textures.size() == sheet.textures.size());
  for (std::size_t i = 0; i < sheet.textures.size(); ++i) {
    check(again.textures[i].file == sheet.textures[i].file);
    check(again.textures[i].header == sheet.textures[i].header);
  }
  return 0;
}
