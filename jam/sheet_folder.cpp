/*
 * Converts between a JAM document (a texture header table plus a canvas bitmap) and a folder that
 * holds one picture per texture, a canvas picture of the remaining pixels, and sheet.json.
 * unpackSheet writes all three, with the JSON built by sheetJson. packSheet reverses it in one of
 * two ways. Without sheet.json it goes through packPictures, which takes IDs from the picture
 * names and packs the pictures onto a new canvas. With sheet.json it goes through parseSheetJson,
 * which validates the file and reports errors by line using a SAX pass (LineRecorder over
 * CountingIterator), and then packDescribed, which either puts each picture back at its recorded
 * offset or repacks them. Every user-facing failure is raised as SheetError, naming a path or a
 * "file:line".
 */
#include "jam/sheet_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "jam/bitmap_exchange.h"
#include "jam/document_edits.h"
#include "jam/texture_packer.h"
#include "image/bitmap_file.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Adds a slash only when folder is non-empty and does not already end in one: ("out", "a.png")
// gives "out/a.png", and ("", "a.png") gives "a.png".
std::string joinPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// ---- sheet.json's lines ----

// An input iterator over the text that counts the characters the parser has taken, so its
// callbacks can tell where in the text they are.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // taken may be null. The end iterator is built that way so that it never counts anything.
  CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  // Each character the parser steps past adds one to *taken, so after a callback *taken is the
  // number of characters consumed so far.
  CountingIterator& operator++() {
    ++at_;
    if (taken_) ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  // Only positions are compared, so an end iterator that has no counter still matches the counting
  // one.
  bool operator==(const CountingIterator& o) const { return at_ == o.at_; }

 private:
  const char* at_;
  std::size_t* taken_;
};

// The line of every value of the document, by its JSON pointer ("/textures/3/width").
class LineRecorder : public nlohmann::json_sax<Json> {
 public:
  // Both text and taken are held by reference and must outlive the recorder. The newline positions
  // are gathered once, so each line lookup is a binary search.
  LineRecorder(const std::string& text, const std::size_t& taken) : text_(text), taken_(taken) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') newlines_.push_back(i);
  }

  // Filled as the SAX pass runs; the root value is under "".
  std::map<std::string, int> lines;

  // When these callbacks fire, the value's last character (for a string, its closing quote) is the
  // most recent one taken, so it lies one character back.
  bool null() override { return value(1); }
  bool boolean(bool) override { return value(1); }
  // A number ends only where the parser sees the character after it.
  bool number_integer(number_integer_t) override { return value(2); }
  bool number_unsigned(number_unsigned_t) override { return value(2); }
  bool number_float(number_float_t, const string_t&) override { return value(2); }
  bool string(string_t&) override { return value(1); }
  bool binary(binary_t&) override { return value(1); }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  // The key is kept in the innermost object's frame until the value after it asks for its pointer.
  // The key is used as written.
  bool key(string_t& name) override {
    if (!frames_.empty()) frames_.back().key = name;
    return true;
  }
  // Returning false ends the SAX pass without throwing. The full parse that follows raises the
  // error, and taken still marks where this pass stopped.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // path is the container's own pointer. For an array, index is the next slot. For an object, key
  // is the last key seen.
  struct Frame {
    std::string path;
    bool array = false;
    std::size_t index = 0;
    std::string key;
  };

  // The pointer of the value starting now, and the next array slot taken.
  std::string nextPath() {
    // Because of the index++ side effect, this must be called exactly once per value. Inside
    // "/textures", successive values become "/textures/0", then "/textures/1".
    if (frames_.empty()) return "";
    Frame& f = frames_.back();
    if (!f.array) return f.path + "/" + f.key;
    return f.path + "/" + std::to_string(f.index++);
  }
  // The line of the character back characters before the parser's position.
  int lineBack(std::size_t back) const {
    // Clamped to zero and to the text's end. lower_bound counts the newlines strictly before at.
    // Example: in "[\n7\n]" the parser has taken 4 characters when it reports 7; back 2 gives at =
    // 2, one newline lies before it, so the line is 2.
    const std::size_t at = std::min(taken_ >= back ? taken_ - back : 0, text_.size());
    return 1 + static_cast<int>(std::lower_bound(newlines_.begin(), newlines_.end(), at) - newlines_.begin());
  }
  bool value(std::size_t back) {
    lines[nextPath()] = lineBack(back);
    return true;
  }
  // The '{' or '[' has just been taken, so the container's line is its opening bracket's line. The
  // frame is pushed after the path is computed, so the container's pointer names its slot in the
  // parent.
  bool open(bool array) {
    std::string path = nextPath();
    lines[path] = lineBack(1);
    frames_.push_back({std::move(path), array, 0, {}});
    return true;
  }
  // Only the frame goes; the container's line was recorded when it opened.
  bool close() {
    frames_.pop_back();
    return true;
  }

  const std::string& text_;
  const std::size_t& taken_;
  std::vector<std::size_t> newlines_;  // their positions, ascending
  std::vector<Frame> frames_;
};

// Checks values of the parsed document and raises errors that name their line and field.
class SheetReader {
 public:
  SheetReader(std::string fileName, std::map<std::string, int> lines)
      : fileName_(std::move(fileName)), lines_(std::move(lines)) {}

  [[noreturn]] void fail(const std::string& pointer, const std::string& field, const std::string& why) const {
    const auto it = lines_.find(pointer);
    const int line = it == lines_.end() ? 1 : it->second;
    throw SheetError(fileName_ + ":" + std::to_string(line), (field.empty() ? "" : field + ": ") + why);
  }

  // The key must exist (object.at throws otherwise), so callers check contains first. Floats such
  // as 3.0 count as not whole.
  long long integer(const Json& object, const std::string& pointer, const std::string& key, const std::string& field,
                    long long min, long long max) const {
    const Json& v = object.at(key);
    const std::string at = pointer + "/" + key;
    if (!v.is_number_integer())
      fail(at, field, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    // An unsigned value above max could overflow get<long long>, so it is flagged before
    // conversion. For max 65535, 18446744073709551615 is reported as not in range rather than
    // wrapping.
    const bool huge = v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(max);
    const long long n = huge ? max : v.get<long long>();
    if (huge || n < min || n > max)
      fail(at, field, v.dump() + " is not from " + std::to_string(min) + " to " + std::to_string(max));
    return n;
  }

  // A number, or a string of one in hexadecimal ("0x1000").
  long long flags(const Json& object, const std::string& pointer, const std::string& field) const {
    // A non-string value goes through integer with range 0 to 0xFFFF.
    const Json& v = object.at("flags");
    if (!v.is_string()) return integer(object, pointer, "flags", field, 0, 0xFFFF);
    const std::string s = v.get<std::string>();
    const bool prefixed = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    // The text must be "0x" or "0X" followed by one to four hex digits. That keeps the value
    // within 16 bits, so stoll below cannot overflow or meet a non-digit.
    const bool digits = prefixed && s.size() <= 6 &&
                        std::all_of(s.begin() + 2, s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!digits) fail(pointer + "/flags", field, "must be a number or a hexadecimal text such as \"0x1000\"");
    return std::stoll(s.substr(2), nullptr, 16);
  }

  const std::string& fileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::map<std::string, int> lines_;
};

// Two lowercase digits per byte, high nibble first: {0x1f, 0xa0} gives "1fa0".
std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
  static const char* const digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// The header bytes the editor does not interpret: bytes 8-17 and 22-31.
constexpr std::size_t kOtherBytes = 20;

// Reserved1 comes first, then Reserved2, matching the split that parseOtherBytes makes at byte 10.
std::string otherBytesText(const THWJAM_HEADER& h) {
  return hexBytes(h.Reserved1.data(), h.Reserved1.size()) + hexBytes(h.Reserved2.data(), h.Reserved2.size());
}

bool parseOtherBytes(const std::string& text, THWJAM_HEADER& h) {
  // Exactly 40 digits, one pair per byte, in either case.
  if (text.size() != 2 * kOtherBytes) return false;
  std::uint8_t bytes[kOtherBytes];
  for (std::size_t i = 0; i < kOtherBytes; ++i) {
    const auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Every pair is checked before the header is touched, so on false h is unchanged.
    const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  std::copy(bytes, bytes + 10, h.Reserved1.begin());
  std::copy(bytes + 10, bytes + 20, h.Reserved2.begin());
  return true;
}

// ---- pictures ----

// A picture file for one texture: read, converted to 24-bit colours as asked, checked against
// the size it must have.
Bitmap loadPicture(const std::string& path, ColorReduction colors) {
  // Only file and bitmap errors are rewrapped as SheetError naming the path; any other exception
  // passes through as it is.
  try {
    return reduceColors(loadBitmapFile(path).bitmap, colors);
  } catch (const FileError& e) {
    throw SheetError(path, e.what());
  } catch (const BitmapFileError& e) {
    throw SheetError(path, e.what());
  }
}

// Example message: "The picture is 30 x 20 pixels; its texture is 32 x 20."
void checkPictureSize(const std::string& path, const Bitmap& picture, int width, int height, const std::string& what) {
  if (picture.width() != width || picture.height() != height)
    throw SheetError(path, "The picture is " + sizeText(picture.width(), picture.height()) + " pixels; " + what +
                               " is " + sizeText(width, height) + ".");
}

// A picture wider than the canvas, or higher than the largest canvas, can never be placed, so it
// is refused before packing.
void checkPackable(const std::string& path, int width, int height) {
  if (width > kCanvasWidth)
    throw SheetError(path, "The picture is " + std::to_string(width) + " pixels wide; a sheet is " +
                               std::to_string(kCanvasWidth) + " pixels wide.");
  if (height > kMaxCanvasHeight)
    throw SheetError(path, "The picture is " + std::to_string(height) + " pixels high; a sheet has at most " +
                               std::to_string(kMaxCanvasHeight) + " rows.");
}

// Overwrites magic, counts, headers and canvas. The headers must already carry their final
// offsets.
void startDocument(THWJAM& jam, int canvasHeight, THWJAM_HEADERS headers) {
  jam.Magic = kJamMagic;
  jam.TextureCount = static_cast<std::int16_t>(headers.size());
  jam.CanvasHeight = static_cast<std::int16_t>(canvasHeight);
  jam.Headers = std::move(headers);
  // 32 bytes per header plus kRowBytes per canvas row; for example, 3 textures and 10 rows give 96
  // + 10 * kRowBytes.
  jam.DataSize = jam.TextureCount * 32 + jam.CanvasHeight * kRowBytes;
  jam.Canvas = std::make_unique<Bitmap>(kCanvasWidth, canvasHeight, PixelFormat::Rgb24);
  // Canvas pixels that no picture is later drawn over keep the free-area colour.
  jam.Canvas->fill(kFreeAreaColor);
}

// Packs the pieces (each a picture shared by the textures listed) into the fewest rows and
// draws them; the headers get their offsets. folderName names the whole set in messages.
PackSummary packPieces(THWJAM& jam, THWJAM_HEADERS headers, const std::vector<Bitmap>& pictures,
                       const std::vector<std::string>& paths, const std::vector<std::vector<std::size_t>>& users,
                       const std::string& folderName) {
  // Every piece is checked again here, so the check holds whichever caller built the pieces.
  std::vector<PackSize> sizes;
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    checkPackable(paths[p], pictures[p].width(), pictures[p].height());
    sizes.push_back({pictures[p].width(), pictures[p].height()});
  }
  PackSummary summary;
  summary.packed = true;
  // lowerBound is the height the pieces' area alone requires; it is reported in the summary and in
  // the failure message.
  summary.lowerBound = packLowerBound(sizes, kCanvasWidth);
  std::size_t unplaced = 0;
  const std::optional<PackResult> packed = packRectangles(sizes, kCanvasWidth, kMaxCanvasHeight, &unplaced);
  if (!packed) {
    const std::string why = "The pictures do not fit on " + std::to_string(kMaxCanvasHeight) +
                            " rows (their area alone fills " + std::to_string(summary.lowerBound) + ")";
    // If the packer names the piece it could not place, the error points at that picture's file;
    // otherwise it names the whole set.
    if (unplaced < paths.size()) throw SheetError(paths[unplaced], why + "; this one found no place.");
    throw SheetError(folderName, why + ".");
  }
  summary.rowsUsed = packed->rowsUsed;
  // Each piece's position is written into every texture in users[p], so textures sharing a piece
  // share an offset. Headers listed in no piece keep the offset they came with.
  for (std::size_t p = 0; p < pictures.size(); ++p)
    for (std::size_t t : users[p])
      headers[t].Offset = THWJAM_HEADER::offsetOf(packed->positions[p].left, packed->positions[p].top);
  // The canvas is exactly as high as the rows the packing used.
  startDocument(jam, packed->rowsUsed, std::move(headers));
  for (std::size_t p = 0; p < pictures.size(); ++p)
    copyRect(pictures[p], 0, 0, pictures[p].width(), pictures[p].height(), *jam.Canvas, packed->positions[p].left,
             packed->positions[p].top);
  return summary;
}

// Every field except size, ID and offset comes from kNewTextureTemplate. The offset is set later
// by packPieces.
THWJAM_HEADER packedTextureHeader(int width, int height, std::uint16_t id) {
  THWJAM_HEADER h = kNewTextureTemplate;
  h.Width = static_cast<std::uint16_t>(width);
  h.Height = static_cast<std::uint16_t>(height);
  h.TextureID = id;
  h.Offset = 0;
  return h;
}

// Used when the folder has no sheet.json. Every regular file with a picture file name becomes one
// texture, in name order.
PackSummary packPictures(THWJAM& jam, const std::string& folder, const PackOptions& options) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) throw SheetError(folder, "The folder cannot be read: " + ec.message() + ".");
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // Directory entries that are not regular files, or whose type cannot be read, are skipped.
    if (isBitmapFileName(name) && entry.is_regular_file(ec)) names.push_back(name);
  }
  if (names.empty()) throw SheetError(folder, "The folder holds neither sheet.json nor pictures (.png, .bmp).");
  // Sorting makes the table order and the assignment of free IDs independent of directory listing
  // order.
  std::sort(names.begin(), names.end());

  // IDs from the names first; names without a number take the lowest IDs left, in name order.
  std::vector<std::optional<long long>> ids;
  // Maps each ID to the name that claimed it. Two names carrying the same number are refused.
  std::map<long long, std::string> taken;
  for (const std::string& name : names) {
    std::optional<long long> id = idFromPictureName(name);
    if (id) {
      if (*id > kHighestTextureID)
        throw SheetError(joinPath(folder, name), "The texture ID " + std::to_string(*id) +
                                                     " in the name is above " + std::to_string(kHighestTextureID) + ".");
      const auto [at, added] = taken.emplace(*id, name);
      if (!added)
        throw SheetError(joinPath(folder, name), "The texture ID " + std::to_string(*id) + " is also that of " +
                                                     at->second + ".");
    }
    ids.push_back(id);
  }
  // Example: with a.png, b-id0.png and c.png, b takes 0 from its name, a then gets 1 and c gets 2.
  long long nextFree = 0;
  for (auto& id : ids) {
    if (id) continue;
    while (taken.count(nextFree)) ++nextFree;
    if (nextFree > kHighestTextureID)
      throw SheetError(folder, "There are more pictures than texture IDs (0 to " + std::to_string(kHighestTextureID) + ").");
    id = nextFree;
    // The empty name only marks the ID as used, so the next nameless picture moves on.
    taken.emplace(nextFree, std::string());
  }

  std::vector<Bitmap> pictures;
  std::vector<std::string> paths;
  std::vector<std::vector<std::size_t>> users;
  THWJAM_HEADERS headers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = joinPath(folder, names[i]);
    Bitmap picture = loadPicture(path, options.colors);
    checkPackable(path, picture.width(), picture.height());
    headers.push_back(packedTextureHeader(picture.width(), picture.height(), static_cast<std::uint16_t>(*ids[i])));
    pictures.push_back(std::move(picture));
    paths.push_back(path);
    users.push_back({i});
  }
  // Checked once all pictures are loaded and each has been checked as packable.
  if (headers.size() > static_cast<std::size_t>(kMaxTextureCount))
    throw SheetError(folder, kTextureTableFull);
  PackSummary summary = packPieces(jam, std::move(headers), pictures, paths, users, folder);
  // described is false, which tells the caller the layout came from bare pictures.
  summary.described = false;
  return summary;
}

PackSummary packDescribed(THWJAM& jam, const std::string& folder, const SheetDescription& sheet,
                          const PackOptions& options) {
  // Each picture file is read once, however many textures share it.
  std::map<std::string, Bitmap> pictures;
  // Caches by file name, so a file shared by several textures is read once. The size is still
  // checked against each texture's own header, so a shared file must match every texture that uses
  // it. References into the std::map stay valid while later files are added.
  const auto picture = [&](const std::string& file, const THWJAM_HEADER& h) -> const Bitmap& {
    const std::string path = joinPath(folder, file);
    auto it = pictures.find(file);
    if (it == pictures.end()) it = pictures.emplace(file, loadPicture(path, options.colors)).first;
    checkPictureSize(path, it->second, h.Width, h.Height, "its texture");
    return it->second;
  };
  THWJAM_HEADERS headers;
  // The headers keep table order; only their offsets can change below.
  for (const SheetTexture& t : sheet.textures) headers.push_back(t.header);

  // Repacking discards the recorded offsets, and packPieces places pictures afresh on a canvas of
  // the fewest rows.
  if (options.repack) {
    // Textures sharing one rectangle and the same pixels stay one piece.
    std::map<std::tuple<std::int32_t, int, int>, std::vector<std::size_t>> piecesAt;
    // pieces, paths and users run in parallel: piece p was first read from paths[p] and is drawn
    // for every texture in users[p].
    std::vector<Bitmap> pieces;
    std::vector<std::string> paths;
    std::vector<std::vector<std::size_t>> users;
    for (std::size_t i = 0; i < sheet.textures.size(); ++i) {
      const SheetTexture& t = sheet.textures[i];
      if (!t.file) continue;
      const Bitmap& pic = picture(*t.file, t.header);
      // Keyed by offset and size. Textures whose rectangle coincides but whose pixels differ still
      // become separate pieces.
      std::vector<std::size_t>& here = piecesAt[{t.header.Offset, t.header.Width, t.header.Height}];
      // Pixels are compared in full, so only identical pictures are merged.
      const auto same = std::find_if(here.begin(), here.end(), [&](std::size_t p) { return pieces[p] == pic; });
      if (same != here.end()) {
        users[*same].push_back(i);
        continue;
      }
      here.push_back(pieces.size());
      pieces.push_back(pic);
      paths.push_back(joinPath(folder, *t.file));
      users.push_back({i});
    }
    // Textures without a picture take part in no piece, so they get offset 0 instead of a stale
    // position.
    for (std::size_t i = 0; i < sheet.textures.size(); ++i)
      if (!sheet.textures[i].file) headers[i].Offset = 0;
    // Failures that name no single picture point at sheet.json.
    PackSummary summary = packPieces(jam, std::move(headers), pieces, paths, users, joinPath(folder, kSheetFileName));
    summary.described = true;
    return summary;
  }

  // Without repacking, the canvas keeps the height given in sheet.json and every texture its
  // recorded offset.
  startDocument(jam, sheet.canvasHeight, std::move(headers));
  const std::string canvasPath = joinPath(folder, kCanvasFileName);
  // The canvas picture is optional. Without it, everything not covered by a texture picture stays
  // the free-area colour. With a height of 0, it is not looked for at all.
  if (sheet.canvasHeight > 0 && fileStatus(canvasPath) != FileStatus::Missing) {
    const Bitmap canvas = loadPicture(canvasPath, options.colors);
    // Must be exactly kCanvasWidth by canvasHeight, as unpackSheet wrote it.
    checkPictureSize(canvasPath, canvas, kCanvasWidth, sheet.canvasHeight, "the canvas");
    copyRect(canvas, 0, 0, canvas.width(), canvas.height(), *jam.Canvas, 0, 0);
  }
  // In table order, so where textures overlap the later one shows, as in the game.
  for (const SheetTexture& t : sheet.textures) {
    // Textures with no area have no picture and draw nothing.
    if (!t.file) continue;
    const Bitmap& pic = picture(*t.file, t.header);
    copyRect(pic, 0, 0, pic.width(), pic.height(), *jam.Canvas, t.header.left(), t.header.top());
  }
  PackSummary summary;
  summary.described = true;
  return summary;
}

}  // namespace

// Example: index 7 with ID 300 gives "0007-id300.png". The zero-padded index keeps name order
// equal to table order, and the "id" part lets idFromPictureName read the ID back when the folder
// is packed without sheet.json.
std::string texturePictureName(std::size_t index, const THWJAM_HEADER& header) {
  char name[64];
  std::snprintf(name, sizeof name, "%04zu-id%u.png", index, static_cast<unsigned>(header.TextureID));
  return name;
}

std::string sheetJson(const SheetDescription& sheet) {
  // ordered_json keeps the keys in insertion order, so each texture's fields come out as written
  // here.
  nlohmann::ordered_json root;
  root["format"] = kSheetFormat;
  root["canvasHeight"] = sheet.canvasHeight;
  root["textures"] = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < sheet.textures.size(); ++i) {
    const SheetTexture& t = sheet.textures[i];
    const THWJAM_HEADER& h = t.header;
    nlohmann::ordered_json o;
    // A texture without a picture is written as null, which parseSheetJson requires for a
    // zero-area texture.
    o["file"] = t.file ? nlohmann::ordered_json(*t.file) : nlohmann::ordered_json(nullptr);
    o["index"] = i;
    o["left"] = h.left();
    o["top"] = h.top();
    // An odd offset lies between two pixels; left and top alone would lose that.
    if (THWJAM_HEADER::offsetOf(h.left(), h.top()) != h.Offset) o["offset"] = h.Offset;
    o["width"] = h.Width;
    o["height"] = h.Height;
    o["id"] = h.TextureID;
    char flags[8];
    // Always four uppercase hex digits: 4096 is written as "0x1000". The flags method above reads
    // this form back.
    std::snprintf(flags, sizeof flags, "0x%04X", static_cast<unsigned>(h.Flags));
    o["flags"] = flags;
    o["otherBytes"] = otherBytesText(h);
    root["textures"].push_back(std::move(o));
  }
  // Two-space indentation, with a final newline so the file ends in one.
  return root.dump(2) + "\n";
}

// The text is parsed twice. The SAX pass only records lines; the DOM parse that follows gives the
// values that are checked.
SheetDescription parseSheetJson(const std::string& text, const std::string& fileName) {
  // Shared with the recorder by reference and advanced by the iterator during the SAX pass.
  std::size_t taken = 0;
  LineRecorder recorder(text, taken);
  Json root;
  try {
    // Only the begin iterator counts; the end iterator is given a null counter.
    Json::sax_parse(CountingIterator(text.data(), &taken), CountingIterator(text.data() + text.size(), nullptr),
                    &recorder);
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // e.byte is taken as one past the failing character, so the newlines before byte - 1 give its
    // line; the result is clamped to the text.
    const std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    // Drop the library's prefix ("[json.exception.parse_error.101] parse error at line 3, column 5: ").
    std::string why = e.what();
    // Keeps what follows the first ": " after "column ", so the message starts at the library's
    // own reason.
    const std::size_t column = why.find("column ");
    const std::size_t colon = column == std::string::npos ? std::string::npos : why.find(": ", column);
    if (colon != std::string::npos) why = why.substr(colon + 2);
    throw SheetError(fileName + ":" + std::to_string(line), "Not valid JSON: " + why);
  } catch (const Json::exception& e) {
    // A number beyond what a double holds; the parser stopped just after it.
    const std::size_t end = std::min(taken, text.size());
    // Counts newlines up to where the SAX pass stopped, which is where the failing value lies.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    std::string why = e.what();
    // Drops the library's bracketed id and keeps the text after "] ".
    const std::size_t bracket = why.find("] ");
    if (bracket != std::string::npos) why = why.substr(bracket + 2);
    throw SheetError(fileName + ":" + std::to_string(line), "Not valid JSON: " + why);
  }
  // The recorder's lines are moved out; it is not used again.
  const SheetReader r(fileName, std::move(recorder.lines));

  if (!root.is_object()) r.fail("", "", "sheet.json must hold one object");
  static const std::set<std::string> kTopFields{"format", "canvasHeight", "textures"};
  // Unknown fields are refused at the top level and in every texture, so a misspelled field cannot
  // be ignored without notice.
  for (const auto& [key, value] : root.items())
    if (!kTopFields.count(key)) r.fail("/" + key, "\"" + key + "\"", "unknown field");
  // "format" may be left out; if present it must equal kSheetFormat exactly.
  if (root.contains("format")) r.integer(root, "", "format", "\"format\"", kSheetFormat, kSheetFormat);
  if (!root.contains("canvasHeight")) r.fail("", "\"canvasHeight\"", "missing");
  SheetDescription sheet;
  // The range stops at 32767 because the height is stored in the 16-bit signed CanvasHeight.
  sheet.canvasHeight = static_cast<int>(r.integer(root, "", "canvasHeight", "\"canvasHeight\"", 0, 32767));
  if (!root.contains("textures")) r.fail("", "\"textures\"", "missing");
  const Json& textures = root.at("textures");
  if (!textures.is_array()) r.fail("/textures", "\"textures\"", "must be a list");
  if (textures.size() > static_cast<std::size_t>(kMaxTextureCount))
    r.fail("/textures", "\"textures\"", "a JAM holds at most " + std::to_string(kMaxTextureCount) + " textures");

  static const std::set<std::string> kFields{"file", "index", "left",  "top",   "offset",
                                             "width", "height", "id", "flags", "otherBytes"};
  // Maps each sheet index to its position in the list. Duplicate indexes are refused, and the
  // map's ascending order becomes the table order at the end.
  std::map<long long, std::size_t> byIndex;
  std::vector<SheetTexture> read;
  for (std::size_t i = 0; i < textures.size(); ++i) {
    const Json& t = textures[i];
    const std::string at = "/textures/" + std::to_string(i);
    const auto field = [&](const std::string& key) { return "texture " + std::to_string(i) + ", \"" + key + "\""; };
    if (!t.is_object()) r.fail(at, "texture " + std::to_string(i), "must be an object");
    for (const auto& [key, value] : t.items())
      if (!kFields.count(key)) r.fail(at + "/" + key, field(key), "unknown field");
    for (const char* required : {"file", "index", "left", "top", "width", "height", "id"})
      if (!t.contains(required)) r.fail(at, field(required), "missing");

    SheetTexture texture;
    THWJAM_HEADER& h = texture.header;
    h = kNewTextureTemplate;
    // Indexes need not be contiguous or in list order; only their order matters.
    const long long index = r.integer(t, at, "index", field("index"), 0, kMaxTextureCount - 1);
    if (!byIndex.emplace(index, i).second)
      r.fail(at + "/index", field("index"), "texture " + std::to_string(byIndex[index]) + " has this index too");
    // left is checked against -255 to 255 and top against -4194304 to 4194303.
    const long long left = r.integer(t, at, "left", field("left"), -255, 255);
    const long long top = r.integer(t, at, "top", field("top"), -4194304, 4194303);
    // An explicit offset wins, but it must decode to the same left and top. This keeps an odd
    // offset that sheetJson wrote because left and top alone cannot express it.
    if (t.contains("offset")) {
      h.Offset = static_cast<std::int32_t>(r.integer(t, at, "offset", field("offset"), INT32_MIN, INT32_MAX));
      if (h.left() != left || h.top() != top)
        r.fail(at + "/offset", field("offset"),
               "gives left " + std::to_string(h.left()) + " and top " + std::to_string(h.top()) +
                   ", not the texture's; remove it when you move the texture");
    } else {
      // Example: left 3 and top 2 give 2 * kRowBytes + 6, two bytes per pixel.
      const long long offset = top * kRowBytes + left * 2;
      if (offset < INT32_MIN || offset > INT32_MAX) r.fail(at + "/top", field("top"), "lies too far down");
      h.Offset = static_cast<std::int32_t>(offset);
    }
    h.Width = static_cast<std::uint16_t>(r.integer(t, at, "width", field("width"), 0, 65535));
    h.Height = static_cast<std::uint16_t>(r.integer(t, at, "height", field("height"), 0, 65535));
    h.TextureID = static_cast<std::uint16_t>(r.integer(t, at, "id", field("id"), 0, 65535));
    // Fields left out keep their values from kNewTextureTemplate.
    if (t.contains("flags")) h.Flags = static_cast<std::uint16_t>(r.flags(t, at, field("flags")));
    if (t.contains("otherBytes")) {
      const Json& v = t.at("otherBytes");
      // A failed parse leaves the template's bytes untouched, but it is refused here anyway.
      if (!v.is_string() || !parseOtherBytes(v.get<std::string>(), h))
        r.fail(at + "/otherBytes", field("otherBytes"), "must be 40 hexadecimal digits (20 bytes)");
    }

    const Json& file = t.at("file");
    // A zero-area texture must have a null file, and a texture with area must have a file name, so
    // the pictures on disk match the table one to one.
    const bool hasArea = h.Width > 0 && h.Height > 0;
    if (file.is_null()) {
      if (hasArea) r.fail(at + "/file", field("file"), "a texture of " + sizeText(h.Width, h.Height) + " needs a picture");
    } else {
      if (!file.is_string()) r.fail(at + "/file", field("file"), "must be a file name or null");
      const std::string name = file.get<std::string>();
      // Only a plain name inside the folder is accepted; "." and ".." and anything containing '/'
      // are refused.
      if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        r.fail(at + "/file", field("file"), "must be the name of a file in the folder");
      if (!hasArea) r.fail(at + "/file", field("file"), "a texture without an area has no picture (null)");
      texture.file = name;
    }
    read.push_back(std::move(texture));
  }
  // Rebuilds the list in ascending index order. With indexes 5 and 2 in the file, the entry with
  // index 2 comes first.
  for (const auto& [index, i] : byIndex) sheet.textures.push_back(std::move(read[i]));
  return sheet;
}

// Returns the number after the first "id" (in any case) that is directly followed by a digit;
// failing that, the last run of digits in the name.
std::optional<long long> idFromPictureName(const std::string& fileName) {
  std::string stem = fileName;
  const std::size_t dot = stem.rfind('.');
  // The extension is removed only when the dot is not the first character, so a name such as
  // ".123" keeps its digits.
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Numbers too long for an ID still count as one, and are refused as too large.
  const auto number = [&](std::size_t from) {
    long long n = 0;
    // Capped at 99999999 so long digit runs cannot overflow and are still refused as above
    // kHighestTextureID.
    for (std::size_t i = from; i < stem.size() && isDigit(stem[i]); ++i) n = std::min(n * 10 + (stem[i] - '0'), 99999999LL);
    return n;
  };
  // Examples: "0007-id300.png" gives 300 (not 7), "ID12.bmp" gives 12, and "tex12_b4.bmp" has no
  // "id" and falls through to give 4.
  for (std::size_t i = 0; i + 2 < stem.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(stem[i])) == 'i' &&
        std::tolower(static_cast<unsigned char>(stem[i + 1])) == 'd' && isDigit(stem[i + 2]))
      return number(i + 2);
  }
  // Scans from the end for the last digit, then walks back to the start of its run.
  for (std::size_t i = stem.size(); i-- > 0;) {
    if (!isDigit(stem[i])) continue;
    std::size_t start = i;
    while (start > 0 && isDigit(stem[start - 1])) --start;
    return number(start);
  }
  return std::nullopt;
}

// Creates only the last folder level if needed. Existing files with the same names are
// overwritten.
void unpackSheet(const THWJAM& jam, const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directory(folder, ec);
    if (ec) throw SheetError(folder, "The folder cannot be made: " + ec.message() + ".");
  }
  const Bitmap& canvas = *jam.Canvas;
  SheetDescription sheet;
  sheet.canvasHeight = jam.CanvasHeight;
  // A copy of the canvas on which every texture's area is painted over, so canvas.png keeps only
  // the pixels outside textures.
  Bitmap free = canvas;
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    const THWJAM_HEADER& h = jam.Headers[i];
    SheetTexture t{std::nullopt, h};
    // Zero-area textures get no file and stay null in sheet.json.
    if (h.Width > 0 && h.Height > 0) {
      t.file = texturePictureName(i, h);
      const std::string path = joinPath(folder, *t.file);
      // The product is computed in size_t, so two 16-bit sizes cannot overflow it.
      if (static_cast<std::size_t>(h.Width) * h.Height > kMaxBitmapPixels)
        throw SheetError(path, "Texture " + std::to_string(i) + " is " + sizeText(h.Width, h.Height) +
                                   " pixels, more than a picture file may hold.");
      saveBitmapFile(path, textureBitmap(canvas, h));
      // The patch's own position and size are used for the painting, not the header's.
      const CanvasPatch covered = copyPixels(canvas, h.left(), h.top(), h.Width, h.Height);
      Bitmap fill(covered.pixels.width(), covered.pixels.height(), free.pixelFormat());
      fill.fill(kFreeAreaColor);
      copyRect(fill, 0, 0, fill.width(), fill.height(), free, covered.left, covered.top);
    }
    sheet.textures.push_back(std::move(t));
  }
  // With no rows, no canvas picture is written; packDescribed does not look for one in that case.
  if (canvas.height() > 0) saveBitmapFile(joinPath(folder, kCanvasFileName), free);
  // sheet.json is written last and atomically, after all pictures.
  const std::string json = sheetJson(sheet);
  writeFileAtomically(joinPath(folder, kSheetFileName),
                      std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

// Chooses the mode by whether sheet.json exists. Any other status goes on to reading it, so a file
// that cannot be read is reported rather than ignored.
PackSummary packSheet(THWJAM& jam, const std::string& folder, const PackOptions& options) {
  const std::string sheetPath = joinPath(folder, kSheetFileName);
  const FileStatus status = fileStatus(sheetPath);
  if (status == FileStatus::Missing) return packPictures(jam, folder, options);
  std::string text;
  try {
    // Far more than the most textures a sheet holds need; a larger file is no sheet.json of ours.
    constexpr std::uintmax_t kMaxSheetJson = 32u << 20;
    std::error_code ec;
    // On failure file_size returns the largest value and sets ec, so the !ec test keeps that from
    // looking like a huge file. The read below then reports the real error.
    if (fs::file_size(sheetPath, ec) > kMaxSheetJson && !ec)
      throw SheetError(sheetPath, "The file is larger than any sheet description (32 MiB).");
    // Read errors are rewrapped as SheetError naming sheet.json; parse and validation errors then
    // come from parseSheetJson with line numbers.
    const std::vector<std::uint8_t> bytes = readWholeFile(sheetPath);
    text.assign(bytes.begin(), bytes.end());
  } catch (const FileError& e) {
    throw SheetError(sheetPath, e.what());
  }
  return packDescribed(jam, folder, parseSheetJson(text, sheetPath), options);
}

}  // namespace quarvel
