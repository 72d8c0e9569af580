// A sheet taken apart into a folder of pictures, and a folder of pictures put together into a
// sheet, so textures can be painted in any image program.
//
// unpackSheet writes one PNG per texture (named by index and ID, "0007-id1791.png"),
// canvas.png (the canvas with the rectangles of the textures in the free-area colour, so it
// holds what no texture covers) and sheet.json, which keeps everything else of the file: the
// canvas height and per texture its picture, index, position, size, ID, flags and the header
// bytes the editor does not interpret. packSheet reads such a folder back; with the positions
// kept, the result has the same bytes as the original saved again. A folder without sheet.json
// is a set of pictures, each becoming a texture, packed into the fewest rows.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "jam/dither.h"
#include "jam/hwjam.h"

namespace quarvel {

constexpr const char* kSheetFileName = "sheet.json";
constexpr const char* kCanvasFileName = "canvas.png";
// The sheet.json layout this program writes and reads.
constexpr int kSheetFormat = 1;

// A folder, file or sheet.json that cannot be used: the file it is about and why.
class SheetError : public std::runtime_error {
 public:
  SheetError(std::string file, const std::string& reason)
      : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(reason) {}
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// One texture of sheet.json: its header and the picture that holds its pixels (none for a
// texture without an area).
struct SheetTexture {
  std::optional<std::string> file;
  THWJAM_HEADER header;
};

struct SheetDescription {
  int canvasHeight = 0;
  std::vector<SheetTexture> textures;  // in table order
};

// The texture's picture name in an unpacked folder: "0007-id1791.png".
std::string texturePictureName(std::size_t index, const THWJAM_HEADER& header);

// sheet.json's text for the description, one value per line.
std::string sheetJson(const SheetDescription& sheet);

// Reads sheet.json's text; fileName names it in messages. Throws SheetError naming the line,
// and the field when a value is wrong ("sheet.json:12: texture 3, \"width\": ..."). Textures
// come back ordered by their "index".
SheetDescription parseSheetJson(const std::string& text, const std::string& fileName);

// The texture ID a picture's name gives: the number after "id" when the name has one (any letter
// case), else its last number; nothing when the name holds no digits.
std::optional<long long> idFromPictureName(const std::string& fileName);

// Writes the pictures and sheet.json into folder, which is created when missing (its parent
// must exist). Throws SheetError, FileError or BitmapFileError.
void unpackSheet(const THWJAM& jam, const std::string& folder);

// Textures packed without a sheet.json get the header of an added texture (kNewTextureTemplate):
// flags 0x1000 and its other header bytes.
struct PackOptions {
  bool repack = false;  // place the textures of a sheet.json anew instead of keeping positions
  ColorReduction colors = ColorReduction::Plain;
};

struct PackSummary {
  bool described = false;  // the folder has a sheet.json
  bool packed = false;     // the packer placed the textures
  int rowsUsed = 0;        // rows the packed textures take (the canvas height when packed)
  int lowerBound = 0;      // the fewest rows any packing could take
};

// Builds the document from the folder (jam is filled completely: counts, headers, canvas).
// Throws SheetError naming the file at fault, with jam then unusable; nothing is written.
PackSummary packSheet(THWJAM& jam, const std::string& folder, const PackOptions& options = {});

}  // namespace quarvel
