/*
 * Reads and writes the registry editor's export text. parseRegFile decodes the bytes to UTF-8,
 * splits them into lines and walks them with a current key: a key line opens a RegKey, and value
 * lines, parsed by parseQuoted and parseData, are appended to it. A line that cannot be read is
 * counted and dropped without failing the file. appendRegKey writes lines that parseRegFile reads
 * back as equal values, and the UTF-16 helpers carry unquotable text as hex(1) data.
 */
#include "platform/reg_file.h"

#include <algorithm>
#include <utility>

#include "platform/utf8.h"

namespace quarvel {

namespace {

// regFileHeader writes this line; the parser accepts it, or "REGEDIT4", as the first non-blank
// line.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // A tab is allowed; other C0 characters and DEL keep a text from standing between quotes.
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

// ---- UTF-16 -------------------------------------------------------------------------------
// Bytes that are not UTF-8 travel as the lone surrogates U+DC80..U+DCFF (see decodeUtf8), so
// any byte string comes back unchanged from its hex(1) form.

std::vector<std::uint8_t> utf16FromText(const std::string& text) {
  bool valid = true;
  std::vector<std::uint8_t> out;
  auto put = [&out](char32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  // Code points above U+FFFF become a surrogate pair, each unit stored low byte first. For
  // example, U+1F600 leaves 0xF600 after the subtraction, giving the units D83D and DE00.
  for (char32_t cp : decodeUtf8(text, valid)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  // A zero unit ends the data, as in a stored REG_SZ; textFromUtf16 stops there when stopAtZero is
  // set.
  put(0);
  return out;
}

// UTF-16LE units as text. stopAtZero ends a registry text at its first zero unit; a lone
// surrogate that does not stand for a byte becomes U+FFFD.
std::string textFromUtf16(std::string_view bytes, bool stopAtZero) {
  std::string out;
  out.reserve(bytes.size() / 2);
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unitAt(i);
    if (u == 0 && stopAtZero) break;
    // A high surrogate is joined only with a low surrogate that directly follows it.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF && stopAtZero) {
      out += static_cast<char>(u - 0xDC00);  // a byte that was not UTF-8
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // Byte surrogates are kept as raw bytes only in a registry text; in the whole-file decode
      // they, like every other unpaired surrogate, become U+FFFD.
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

// ---- reading ------------------------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads a quoted text starting at s[pos] == '"'; returns the position after the closing quote.
// A backslash escapes a backslash or a quote; before any other character it stands for itself.
std::optional<std::size_t> parseQuoted(std::string_view s, std::size_t pos, std::string& out) {
  out.clear();
  for (std::size_t i = pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') return i + 1;
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[++i];
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = foldCase(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::uint32_t> parseHexNumber(std::string_view s) {
  // At most eight digits are accepted, so the shifts cannot overflow 32 bits.
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    const int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

std::optional<std::vector<std::uint8_t>> parseBytes(std::string_view list) {
  std::vector<std::uint8_t> bytes;
  const std::string_view all = trimmed(list);
  // An empty list, as in "hex:", is valid and gives no bytes.
  if (all.empty()) return bytes;
  std::size_t start = 0;
  for (;;) {
    const auto comma = all.find(',', start);
    const std::string_view item =
        trimmed(all.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    // Each item must be one or two hex digits; an empty item, as from "01,,02" or a trailing
    // comma, fails the whole list.
    if (item.empty() || item.size() > 2) return std::nullopt;
    const auto v = parseHexNumber(item);
    if (!v) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(*v));
    if (comma == std::string_view::npos) return bytes;
    start = comma + 1;
  }
}

// The data after '=' of a value line.
std::optional<RegValue> parseData(std::string_view data, std::string& reason) {
  RegValue v;
  // Text data must be a single quoted string with nothing but blanks after it.
  if (!data.empty() && data[0] == '"') {
    const auto end = parseQuoted(data, 0, v.text);
    if (!end) {
      reason = "text without its closing quote";
      return std::nullopt;
    }
    if (!trimmed(data.substr(*end)).empty()) {
      reason = "characters after the closing quote";
      return std::nullopt;
    }
    return v;
  }
  if (data.starts_with("dword:")) {
    // The digits are trimmed first: "dword:5" and the written form "dword:00000005" both give 5.
    const auto n = parseHexNumber(trimmed(data.substr(6)));
    if (!n) {
      reason = "a dword value that is not 1 to 8 hex digits";
      return std::nullopt;
    }
    v.kind = RegValue::Kind::DWord;
    v.dword = *n;
    return v;
  }
  std::size_t listStart = 0;
  if (data.starts_with("hex:")) {
    listStart = 4;
  } else if (data.starts_with("hex(")) {
    const auto close = data.find("):", 4);
    const auto type = close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4));
    // The type must fit an int, because hexType stores it and -1 marks plain "hex:". For example,
    // "hex(2):41,00,00,00" gives type 2 and four bytes.
    if (!type || *type > 0x7FFFFFFF) {
      reason = "a hex(N) type that is not a hex number";
      return std::nullopt;
    }
    v.hexType = static_cast<int>(*type);
    listStart = close + 2;
  } else {
    reason = "a value that is neither text, dword: nor hex:";
    return std::nullopt;
  }
  auto bytes = parseBytes(data.substr(listStart));
  if (!bytes) {
    reason = "hex data that is not a list of bytes";
    return std::nullopt;
  }
  v.kind = RegValue::Kind::Hex;
  v.bytes = std::move(*bytes);
  return v;
}

// The file's text as UTF-8.
std::string decodedText(std::string_view bytes) {
  // A UTF-16LE file (mark FF FE) is decoded whole, without stopping at zero units. A UTF-8 mark is
  // stripped, and anything else is taken as UTF-8.
  if (bytes.starts_with("\xFF\xFE")) return textFromUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  return std::string(bytes);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The <= test makes text that ends in a newline yield a final empty line; a CR before each LF is
  // removed.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::string> RegValue::asText() const {
  if (kind == Kind::Text) return text;
  // Hex data of type 1 or 2 is UTF-16LE ending at its first zero unit, the form utf16FromText
  // writes.
  if (kind == Kind::Hex && (hexType == 1 || hexType == 2)) {
    return textFromUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
  }
  return std::nullopt;
}

std::string foldedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = foldCase(c);
  return out;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

bool isSameOrBelow(std::string_view path, std::string_view key) {
  if (key.empty()) return true;
  // Only whole parts match: Soft\X is below "soft" but "Software" is not. An empty key contains
  // every path.
  if (path.size() < key.size() || !sameName(path.substr(0, key.size()), key)) return false;
  return path.size() == key.size() || path[key.size()] == '\\';
}

std::optional<std::string> normalizeKeyPath(std::string_view key) {
  std::string path(key);
  if (!path.empty() && path.front() == '\\') path.erase(0, 1);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return path;
  // Once one backslash is gone from each end, another at an end or a doubled one marks an empty
  // part: "\A\" gives "A", while "A\\B" gives nothing.
  if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) return std::nullopt;
  return path;
}

std::string parentKeyPath(std::string_view path) {
  const auto pos = path.rfind('\\');
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos));
}

bool isStorableName(std::string_view name) { return isUtf8(name) && !hasControlCharacter(name); }

std::string keyPathLimitProblem(std::string_view path) {
  if (path.empty()) return {};
  // depth counts the parts; partLength skips UTF-8 continuation bytes (10xxxxxx), so a part is
  // measured in characters, not bytes.
  std::size_t depth = 1, partLength = 0;
  for (const char c : path) {
    if (c == '\\') {
      if (++depth > kMaxKeyDepth) return "a key more than " + std::to_string(kMaxKeyDepth) + " levels deep";
      partLength = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 &&  // a character's first byte
               ++partLength > kMaxKeyPartLength) {
      return "a key name part longer than " + std::to_string(kMaxKeyPartLength) + " characters";
    }
  }
  return {};
}

RegFileContent parseRegFile(std::string_view bytes, std::string_view rootName) {
  RegFileContent content;
  const std::string text = decodedText(bytes);
  // Past this check the text has a non-blank line, so the blank-line skip below always stops on a
  // real line.
  if (trimmed(text).empty()) return content;  // an empty file holds no keys
  const std::vector<std::string_view> lines = splitLines(text);

  auto drop = [&](std::size_t index, std::string reason) {
    // Every dropped line is counted, but only the first one's number and reason are kept.
    if (content.droppedLines++ == 0) {
      content.firstDroppedLine = static_cast<int>(index + 1);
      content.firstProblem = std::move(reason);
    }
  };

  std::size_t i = 0;
  while (i < lines.size() && trimmed(lines[i]).empty()) ++i;
  // The header line; a file without it is read all the same.
  const std::string_view first = trimmed(lines[i]);
  if (first == kHeader || first == "REGEDIT4") ++i;

  constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
  // current indexes the key that receives values. It is kNoKey before the first key line and after
  // a key line that could not be read.
  std::size_t current = kNoKey;
  bool inDroppedKey = false;  // the values under a key line that could not be read go with it
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (trimmed(line).empty() || line[0] == ';') continue;

    if (line[0] == '[') {
      current = kNoKey;
      inDroppedKey = true;
      // The last ']' closes the key line, so a ']' inside a name survives; only blanks may follow
      // it.
      const auto close = line.rfind(']');
      if (close == std::string_view::npos || !trimmed(line.substr(close + 1)).empty()) {
        drop(i, "a key line without its closing bracket");
        continue;
      }
      const std::string_view full = line.substr(1, close - 1);
      const auto slash = full.find('\\');
      // The first part must name this root, in any letter case. A line with no backslash names the
      // root itself, giving the path "".
      if (!sameName(full.substr(0, slash), rootName)) {
        drop(i, "a key outside " + std::string(rootName));
        continue;
      }
      const auto path = normalizeKeyPath(slash == std::string_view::npos ? std::string_view() : full.substr(slash + 1));
      // "[HKEY_CURRENT_USER\]" has a backslash but an empty path, so it is dropped rather than
      // read as the root.
      if (!path || (slash != std::string_view::npos && path->empty())) {
        drop(i, "a key name with an empty part");
        continue;
      }
      if (std::string problem = keyPathLimitProblem(*path); !problem.empty()) {
        drop(i, std::move(problem));
        continue;
      }
      // A repeated key line adds another RegKey with the same path instead of reopening the
      // earlier one.
      content.keys.push_back(RegKey{std::move(*path), {}});
      current = content.keys.size() - 1;
      inDroppedKey = false;
      continue;
    }

    if (line[0] != '"' && line[0] != '@') {
      drop(i, "a line that is neither a key nor a value");
      continue;
    }
    const std::size_t valueLine = i;
    std::string name;
    std::size_t pos = 1;
    // For '@', the unnamed value, the name stays empty and '=' is sought from position 1.
    if (line[0] == '"') {
      const auto end = parseQuoted(line, 0, name);
      if (!end) {
        drop(i, "a value name without its closing quote");
        continue;
      }
      pos = *end;
    }
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != '=') {
      drop(i, "a value without '='");
      continue;
    }
    ++pos;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    std::string data(line.substr(pos));
    // Long hex data continues on the next lines after a trailing backslash.
    bool cutOff = false;
    // Continuation lines are joined before the key check below. That way a multi-line value under
    // an unreadable key is consumed as one unit, not each line counted on its own.
    if (data.starts_with("hex")) {
      data = std::string(trimmed(data));
      while (!data.empty() && data.back() == '\\') {
        if (i + 1 >= lines.size()) {
          cutOff = true;
          break;
        }
        // The backslash is removed and the next line is appended trimmed: "01,02,\" followed by
        // "03" gives "01,02,03".
        data.pop_back();
        data += trimmed(lines[++i]);
      }
    }
    if (cutOff) {
      // The whole value counts as one dropped line, numbered from its first line.
      drop(valueLine, "hex data continued past the end of the file");
      continue;
    }
    if (current == kNoKey) {
      drop(valueLine, inDroppedKey ? "a value of a key line that could not be read" : "a value before the first key");
      continue;
    }
    std::string reason;
    auto value = parseData(data, reason);
    if (!value) {
      drop(valueLine, reason);
      continue;
    }
    value->name = std::move(name);
    content.keys[current].values.push_back(std::move(*value));
  }
  return content;
}

// ---- writing ------------------------------------------------------------------------------

namespace {

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Escapes the same two characters that parseQuoted unescapes.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void appendHexList(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    // Lowercase digit pairs go on one line, so the writer never uses continuation lines.
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
}

// Builds digits from the lowest nibble and left-pads them with zeros to width: (5, 8) gives
// "00000005", and width 1 gives just the digits, as in "hex(2)".
std::string hexNumber(std::uint32_t v, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(out.size()) < width) out.insert(out.begin(), '0');
  return out;
}

}  // namespace

std::string regFileHeader() { return std::string(kHeader) + "\n\n"; }

void appendRegKey(std::string& out, const RegKey& key, std::string_view rootName) {
  out += '[';
  out += rootName;
  // The root itself, with path "", is written as the bare root line.
  if (!key.path.empty()) {
    out += '\\';
    out += key.path;
  }
  out += "]\n";
  for (const RegValue& v : key.values) {
    if (v.name.empty())
      out += '@';
    else
      appendQuoted(out, v.name);
    out += '=';
    switch (v.kind) {
      case RegValue::Kind::Text:
        // Text that would fail isStorableName's test is written as UTF-16 hex(1) so it reads back
        // unchanged.
        if (isUtf8(v.text) && !hasControlCharacter(v.text)) {
          appendQuoted(out, v.text);
        } else {
          out += "hex(1):";
          appendHexList(out, utf16FromText(v.text));
        }
        break;
      case RegValue::Kind::DWord:
        out += "dword:" + hexNumber(v.dword, 8);
        break;
      case RegValue::Kind::Hex:
        // A hexType of -1 writes plain "hex:".
        out += v.hexType < 0 ? std::string("hex") : "hex(" + hexNumber(static_cast<std::uint32_t>(v.hexType), 1) + ")";
        out += ':';
        appendHexList(out, v.bytes);
        break;
    }
    out += '\n';
  }
  out += '\n';
}

}  // namespace quarvel
