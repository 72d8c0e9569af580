// The text format of the registry editor's export files, in which the file-backed registry keeps
// each root: a header line ("Windows Registry Editor Version 5.00"), then one section per key,
// "[HKEY_CURRENT_USER\Software\Quarvel]", followed by its values, "name"="text", @=... for the
// unnamed value, dword:, hex: and hex(N): data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

struct RegValue {
  enum class Kind { Text, DWord, Hex };
  std::string name;  // "" is the key's unnamed (default) value
  Kind kind = Kind::Text;
  std::string text;                 // Text
  std::uint32_t dword = 0;          // DWord
  int hexType = -1;                 // Hex: -1 for "hex:", else the N of "hex(N):"
  std::vector<std::uint8_t> bytes;  // Hex

  // REG_SZ (1) and REG_EXPAND_SZ (2) read as text, whatever form the file gives them; nothing
  // for a value of another type.
  std::optional<std::string> asText() const;
};

struct RegKey {
  std::string path;  // below the root, in its stored letter case; "" is the root itself
  std::vector<RegValue> values;
};

// Registry names compare without regard to letter case (ASCII letters here).
std::string foldedName(std::string_view name);
bool sameName(std::string_view a, std::string_view b);
// path is key itself or a key below it.
bool isSameOrBelow(std::string_view path, std::string_view key);
// A key path without one leading and one trailing backslash; nothing when a part of it is empty.
std::optional<std::string> normalizeKeyPath(std::string_view key);
std::string parentKeyPath(std::string_view path);
// A key or value name the file can hold: UTF-8 without control characters.
bool isStorableName(std::string_view name);

// The registry's own limits on keys: at most 512 levels below the root, and at most 255
// characters in each part of a key's path.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyPartLength = 255;
// Why a key path (below the root) goes past those limits; empty when it does not.
std::string keyPathLimitProblem(std::string_view path);

struct RegFileContent {
  // The key sections in file order, each with its values in line order. As when the file is
  // imported, a key may have more than one section (they add up) and a value name may come
  // twice (the later one counts); a key's parents need no section of their own.
  std::vector<RegKey> keys;
  // Lines that could not be read (a key line past the key limits among them), with the value
  // lines under a key line that could not; the first of them (counted from 1) and why.
  int droppedLines = 0;
  int firstDroppedLine = 0;
  std::string firstProblem;
};

// Reads a file's bytes: UTF-8, with or without a byte order mark, or UTF-16LE with its byte
// order mark (as the Windows registry editor exports). A line that cannot be read is dropped and
// counted; everything else is kept. rootName is the root every section must be under.
RegFileContent parseRegFile(std::string_view bytes, std::string_view rootName);

// The header line and the blank line after it.
std::string regFileHeader();
// One key's section: its line, its values, and a blank line. A text that cannot stand between
// quotes on one line (line breaks, bytes that are not UTF-8) is written as hex(1): data, the
// registry's own UTF-16 form of a REG_SZ, and reads back unchanged.
void appendRegKey(std::string& out, const RegKey& key, std::string_view rootName);

}  // namespace quarvel
