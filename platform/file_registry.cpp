#include "platform/file_registry.h"

#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace quarvel {

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

// ---- names and key paths ----------------------------------------------------------------

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The registry compares names without regard to letter case (here: ASCII letters).
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return foldCase(x) == foldCase(y); });
}

// path is key itself or a key below it.
bool isSameOrBelow(const std::string& path, const std::string& key) {
  if (key.empty()) return true;
  if (path.size() < key.size() || !sameName(path.substr(0, key.size()), key)) return false;
  return path.size() == key.size() || path[key.size()] == '\\';
}

bool hasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

// Strips one leading and one trailing backslash; nothing when a part of the path is empty.
std::optional<std::string> normalizeKey(const std::string& key) {
  std::string path = key;
  if (!path.empty() && path.front() == '\\') path.erase(0, 1);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return path;
  if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) return std::nullopt;
  return path;
}

std::string parentOf(const std::string& path) {
  const auto pos = path.rfind('\\');
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

// ---- UTF-8 and UTF-16 ---------------------------------------------------------------------
// Texts that cannot stand between quotes on one line go to the file as hex(1): data, the
// registry's own UTF-16 form of a REG_SZ. Bytes that are not UTF-8 travel as the lone
// surrogates U+DC80..U+DCFF, so any byte string comes back unchanged.

std::vector<char32_t> decodeUtf8(const std::string& text, bool& valid) {
  std::vector<char32_t> out;
  valid = true;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    int length = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      length = 1;
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
      cp = b & 0x07;
    }
    bool ok = length > 0 && i + static_cast<std::size_t>(length) <= n;
    for (int k = 1; ok && k < length; ++k) {
      const unsigned char c = p[i + static_cast<std::size_t>(k)];
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMinimum[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) {
      valid = false;
      out.push_back(0xDC00 + b);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

bool isUtf8(const std::string& text) {
  bool valid = true;
  decodeUtf8(text, valid);
  return valid;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The text as UTF-16LE with its terminating zero.
std::vector<std::uint8_t> utf16FromText(const std::string& text) {
  bool valid = true;
  std::vector<std::uint8_t> out;
  auto put = [&out](char32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (char32_t cp : decodeUtf8(text, valid)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  put(0);
  return out;
}

// UTF-16LE data up to its first zero unit as text.
std::string textFromUtf16(const std::vector<std::uint8_t>& bytes) {
  std::vector<char32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = bytes[i] | (static_cast<char32_t>(bytes[i + 1]) << 8);
    if (unit == 0) break;
    units.push_back(unit);
  }
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out += static_cast<char>(u - 0xDC00);  // a byte that was not UTF-8
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

// ---- the document ---------------------------------------------------------------------------

struct Value {
  enum class Kind { Text, DWord, Hex };
  std::string name;  // "" is the default value
  Kind kind = Kind::Text;
  std::string text;                 // Text
  std::uint32_t dword = 0;          // DWord
  int hexType = -1;                 // Hex: -1 for "hex:", else the N of "hex(N):"
  std::vector<std::uint8_t> bytes;  // Hex

  // REG_SZ (1) and REG_EXPAND_SZ (2) read as text, whatever form the file gives them.
  std::optional<std::string> asText() const {
    if (kind == Kind::Text) return text;
    if (kind == Kind::Hex && (hexType == 1 || hexType == 2)) return textFromUtf16(bytes);
    return std::nullopt;
  }
};

struct Key {
  std::string path;  // below the root, stored case; "" is the root itself
  std::vector<Value> values;

  Value* find(const std::string& name) {
    for (Value& v : values)
      if (sameName(v.name, name)) return &v;
    return nullptr;
  }
};

}  // namespace

struct FileRegistry::Document {
  std::vector<Key> keys;

  Key* find(const std::string& path) {
    for (Key& k : keys)
      if (sameName(k.path, path)) return &k;
    return nullptr;
  }

  // The key, created with its missing parents. A new key goes after its parent's subtree, so the
  // file lists every key right after its parent and the keys created before it.
  Key& ensure(const std::string& path) {
    if (Key* k = find(path)) return *k;
    std::size_t position = 0;
    if (!path.empty()) {
      const std::string parent = parentOf(path);
      if (!parent.empty()) ensure(parent);
      position = keys.size();
      if (!parent.empty()) {
        std::size_t i = 0;
        while (i < keys.size() && !sameName(keys[i].path, parent)) ++i;
        position = i + 1;
        while (position < keys.size() && isSameOrBelow(keys[position].path, parent)) ++position;
      }
    }
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(position), Key{path, {}});
    return keys[position];
  }

  bool erase(const std::string& path) {
    const auto before = keys.size();
    std::erase_if(keys, [&](const Key& k) { return isSameOrBelow(k.path, path); });
    return keys.size() != before;
  }
};

namespace {

using Document = FileRegistry::Document;

// ---- reading the file ---------------------------------------------------------------------

struct ParseFailure {
  int line = 0;
  std::string reason;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads a quoted text starting at s[pos] == '"'; returns the position after the closing quote.
// A backslash escapes a backslash or a quote; before any other character it stands for itself.
std::optional<std::size_t> parseQuoted(const std::string& s, std::size_t pos, std::string& out) {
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

std::optional<std::uint32_t> parseHexNumber(const std::string& s) {
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    const int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

std::optional<std::vector<std::uint8_t>> parseBytes(const std::string& list) {
  std::vector<std::uint8_t> bytes;
  const std::string all = trimmed(list);
  if (all.empty()) return bytes;
  std::size_t start = 0;
  for (;;) {
    const auto comma = all.find(',', start);
    const std::string item = trimmed(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty() || item.size() > 2) return std::nullopt;
    const auto v = parseHexNumber(item);
    if (!v) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(*v));
    if (comma == std::string::npos) return bytes;
    start = comma + 1;
  }
}

// The data after '=' of a value line.
std::optional<Value> parseData(const std::string& data, std::string& reason) {
  Value v;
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
  if (data.rfind("dword:", 0) == 0) {
    const auto n = parseHexNumber(trimmed(data.substr(6)));
    if (!n) {
      reason = "a dword value that is not 1 to 8 hex digits";
      return std::nullopt;
    }
    v.kind = Value::Kind::DWord;
    v.dword = *n;
    return v;
  }
  std::size_t listStart = 0;
  if (data.rfind("hex:", 0) == 0) {
    listStart = 4;
  } else if (data.rfind("hex(", 0) == 0) {
    const auto close = data.find("):", 4);
    const auto type = close == std::string::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4));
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
  v.kind = Value::Kind::Hex;
  v.bytes = std::move(*bytes);
  return v;
}

std::optional<Document> parseDocument(const std::string& content, RegistryRoot root, ParseFailure& failure) {
  Document doc;
  std::vector<std::string> lines;
  {
    std::size_t start = 0;
    while (start <= content.size()) {
      auto end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      std::string line = content.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  }
  if (trimmed(content).empty()) return doc;  // an empty file holds no keys

  auto fail = [&](std::size_t index, std::string reason) {
    failure.line = static_cast<int>(index + 1);
    failure.reason = std::move(reason);
    return std::nullopt;
  };

  std::string first = lines[0];
  if (first.rfind("\xEF\xBB\xBF", 0) == 0) first.erase(0, 3);
  first = trimmed(first);
  if (first != kHeader && first != "REGEDIT4") return fail(0, "the first line is not \"" + std::string(kHeader) + "\"");

  const std::string rootName = registryRootName(root);
  Key* current = nullptr;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
    line.erase(0, indent);
    if (trimmed(line).empty() || line[0] == ';') continue;

    if (line[0] == '[') {
      const auto close = line.rfind(']');
      if (close == std::string::npos || !trimmed(line.substr(close + 1)).empty())
        return fail(i, "a key line without its closing bracket");
      const std::string full = line.substr(1, close - 1);
      const auto slash = full.find('\\');
      const std::string rootPart = full.substr(0, slash);
      if (!sameName(rootPart, rootName)) return fail(i, "a key outside " + rootName);
      const auto path = normalizeKey(slash == std::string::npos ? std::string() : full.substr(slash + 1));
      if (!path || (slash != std::string::npos && path->empty())) return fail(i, "a key name with an empty part");
      current = &doc.ensure(*path);
      continue;
    }

    if (line[0] != '"' && line[0] != '@') return fail(i, "a line that is neither a key nor a value");
    if (!current) return fail(i, "a value before the first key");
    std::string name;
    std::size_t pos = 1;
    if (line[0] == '"') {
      const auto end = parseQuoted(line, 0, name);
      if (!end) return fail(i, "a value name without its closing quote");
      pos = *end;
    }
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != '=') return fail(i, "a value without '='");
    ++pos;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    std::string data = line.substr(pos);
    const std::size_t valueLine = i;
    // Long hex data continues on the next lines after a trailing backslash.
    if (data.rfind("hex", 0) == 0) {
      data = trimmed(data);
      while (!data.empty() && data.back() == '\\') {
        if (++i >= lines.size()) return fail(valueLine, "hex data continued past the end of the file");
        data.pop_back();
        data += trimmed(lines[i]);
      }
    }
    std::string reason;
    auto value = parseData(data, reason);
    if (!value) return fail(valueLine, reason);
    value->name = std::move(name);
    // A name given twice in one key: the later line wins, as when the file is imported.
    if (Value* existing = current->find(value->name)) {
      const std::string storedName = existing->name;
      *existing = std::move(*value);
      existing->name = storedName;
    } else {
      current->values.push_back(std::move(*value));
    }
  }
  return doc;
}

// ---- writing the file ---------------------------------------------------------------------

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string hexList(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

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

std::string serialize(const Document& doc, RegistryRoot root) {
  std::string out = std::string(kHeader) + "\n\n";
  for (const Key& key : doc.keys) {
    out += "[";
    out += registryRootName(root);
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const Value& v : key.values) {
      out += v.name.empty() ? std::string("@") : quoted(v.name);
      out += '=';
      switch (v.kind) {
        case Value::Kind::Text: {
          if (isUtf8(v.text) && !hasControlCharacter(v.text))
            out += quoted(v.text);
          else
            out += "hex(1):" + hexList(utf16FromText(v.text));
          break;
        }
        case Value::Kind::DWord:
          out += "dword:" + hexNumber(v.dword, 8);
          break;
        case Value::Kind::Hex:
          out += (v.hexType < 0 ? std::string("hex") : "hex(" + hexNumber(static_cast<std::uint32_t>(v.hexType), 1) + ")");
          out += ":" + hexList(v.bytes);
          break;
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

// ---- locking ------------------------------------------------------------------------------

// An exclusive flock held for one operation.
class LockFile {
 public:
  // Throws FileError when the lock cannot be had and required is set; otherwise goes on without.
  LockFile(const std::string& path, bool required) {
    do {
      fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      const int code = errno;
      if (required) throw FileError("Cannot open the lock file \"" + path + "\". " + std::strerror(code), code);
      return;
    }
    int rc;
    do {
      rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int code = errno;
      ::close(fd_);
      fd_ = -1;
      if (required) throw FileError("Cannot lock \"" + path + "\". " + std::strerror(code), code);
    }
  }
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  int fd_ = -1;
};

bool folderExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// ---- folders ------------------------------------------------------------------------------

std::string xdgUserFolder(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir)
      home = result->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return (home == "/" ? std::string() : home) + "/" + fallbackBelowHome;
}

void makeFolders(const std::string& path, unsigned mode) {
  if (path.empty() || folderExists(path)) return;
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const auto slash = parent.rfind('/');
  if (slash != std::string::npos && slash > 0) makeFolders(parent.substr(0, slash), mode);
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    const int code = errno;
    if (code == EEXIST && folderExists(path)) return;
    throw FileError("Cannot create the folder \"" + path + "\". " + std::strerror(code), code);
  }
  // mkdir applies the umask; the folder gets exactly the mode asked for.
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

// ---- the store ----------------------------------------------------------------------------

FileRegistry::FileRegistry(std::string folder, RegistryWarningHandler onWarning)
    : folder_(std::move(folder)), onWarning_(std::move(onWarning)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string FileRegistry::defaultFolder() { return xdgUserFolder("XDG_CONFIG_HOME", ".config") + "/Quarvel"; }

std::string FileRegistry::filePath(RegistryRoot root) const {
  return folder_ + "/" + registryRootName(root) + ".reg";
}

FileRegistry::Document FileRegistry::load(RegistryRoot root, bool forChange) {
  const std::string path = filePath(root);
  std::string content;
  try {
    const auto bytes = readWholeFile(path);
    content.assign(bytes.begin(), bytes.end());
  } catch (const FileError& e) {
    if (e.systemCode() == ENOENT) return {};
    throw RegistryError(e.what());
  }
  ParseFailure failure;
  if (auto doc = parseDocument(content, root, failure)) return std::move(*doc);

  const std::string problem = "The registry file \"" + path + "\" could not be read (line " +
                              std::to_string(failure.line) + ": " + failure.reason + ")";
  // Keep the unreadable file under a free ".bad" name and start empty.
  std::string aside = path + ".bad";
  for (int n = 1; pathExists(aside) && n < 1000; ++n) aside = path + ".bad." + std::to_string(n);
  if (!pathExists(aside) && ::rename(path.c_str(), aside.c_str()) == 0) {
    if (onWarning_) onWarning_(problem + ". It was kept as \"" + aside + "\" and the store starts empty.");
    return {};
  }
  const std::string reason = std::strerror(errno);
  // It could not be set aside: leave it untouched, never overwrite it.
  if (forChange) throw RegistryError(problem + " and could not be set aside: " + reason + ".");
  bool& warned = warnedUnmovable_[root == RegistryRoot::ClassesRoot ? 1 : 0];
  if (!warned && onWarning_)
    onWarning_(problem + " and could not be set aside (" + reason + "); its values are not used.");
  warned = true;
  return {};
}

template <class Operation>
auto FileRegistry::read(RegistryRoot root, Operation&& operation) {
  // Without the folder there is nothing to read; reading never creates anything but the lock.
  std::optional<LockFile> lock;
  if (folderExists(folder_)) lock.emplace(folder_ + "/" + registryRootName(root) + ".lock", false);
  Document doc = load(root, false);
  return operation(doc);
}

template <class Operation>
auto FileRegistry::modify(RegistryRoot root, const std::string& failure, Operation&& operation) {
  try {
    makeFolders(folder_, 0700);
    LockFile lock(folder_ + "/" + registryRootName(root) + ".lock", true);
    Document doc = load(root, true);
    bool changed = false;
    auto result = operation(doc, changed);
    if (changed) {
      const std::string text = serialize(doc, root);
      AtomicWriteOptions options;
      options.newFileMode = 0600;
      writeFileAtomically(filePath(root), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          options);
    }
    return result;
  } catch (const FileError& e) {
    throw RegistryError(failure, e.what());
  } catch (const RegistryError& e) {
    if (e.detail().empty()) throw RegistryError(failure, e.what());
    throw;
  }
}

void FileRegistry::createKey(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKey(key);
  const std::string failure = "Failed to create key " + key;
  if (!path || !isUtf8(key) || hasControlCharacter(key)) throw RegistryError(failure, "not a valid key name");
  modify(root, failure, [&](Document& doc, bool& changed) {
    if (!doc.find(*path) && !path->empty()) {
      doc.ensure(*path);
      changed = true;
    }
    return 0;
  });
}

bool FileRegistry::keyExists(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKey(key);
  if (!path) return false;
  if (path->empty()) return true;
  return read(root, [&](Document& doc) { return doc.find(*path) != nullptr; });
}

bool FileRegistry::valueExists(RegistryRoot root, const std::string& key, const std::string& name) {
  const auto path = normalizeKey(key);
  if (!path) return false;
  return read(root, [&](Document& doc) {
    Key* k = doc.find(*path);
    return k && k->find(name);
  });
}

std::optional<std::string> FileRegistry::readText(RegistryRoot root, const std::string& key,
                                                  const std::string& name) {
  const auto path = normalizeKey(key);
  if (!path) return std::nullopt;
  return read(root, [&](Document& doc) -> std::optional<std::string> {
    Key* k = doc.find(*path);
    const Value* v = k ? k->find(name) : nullptr;
    if (!v) return std::nullopt;
    auto text = v->asText();
    if (!text) throw RegistryTypeError(name);
    return text;
  });
}

void FileRegistry::writeText(RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& text) {
  const auto path = normalizeKey(key);
  if (!path) throw RegistryError("Failed to create key " + key, "not a valid key name");
  if (!isUtf8(key) || hasControlCharacter(key)) throw RegistryError("Failed to create key " + key, "not a valid key name");
  const std::string failure = "Failed to set data for '" + name + "'";
  if (!isUtf8(name) || hasControlCharacter(name)) throw RegistryError(failure, "not a valid value name");
  const std::string data(text.c_str());  // a registry text ends at its first zero character
  modify(root, failure, [&](Document& doc, bool& changed) {
    Key& k = doc.ensure(*path);
    if (Value* v = k.find(name)) {
      if (v->kind == Value::Kind::Text && v->text == data) return 0;
      const std::string storedName = v->name;
      *v = Value{};
      v->name = storedName;
      v->text = data;
    } else {
      Value added;
      added.name = name;
      added.text = data;
      k.values.push_back(std::move(added));
    }
    changed = true;
    return 0;
  });
}

std::vector<std::string> FileRegistry::valueNames(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKey(key);
  if (!path) return {};
  return read(root, [&](Document& doc) {
    std::vector<std::string> names;
    if (Key* k = doc.find(*path))
      for (const Value& v : k->values) names.push_back(v.name);
    return names;
  });
}

bool FileRegistry::deleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
  const auto path = normalizeKey(key);
  if (!path) return false;
  return modify(root, "Failed to delete value '" + name + "'", [&](Document& doc, bool& changed) {
    Key* k = doc.find(*path);
    if (!k) return false;
    changed = std::erase_if(k->values, [&](const Value& v) { return sameName(v.name, name); }) > 0;
    return changed;
  });
}

bool FileRegistry::deleteKey(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKey(key);
  if (!path) return false;
  if (path->empty()) throw RegistryError("Failed to delete key " + key, "the root cannot be deleted");
  return modify(root, "Failed to delete key " + key, [&](Document& doc, bool& changed) {
    changed = doc.erase(*path);
    return changed;
  });
}

}  // namespace quarvel

#endif  // !_WIN32
