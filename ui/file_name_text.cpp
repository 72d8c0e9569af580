/*
 * Maps a path chosen in a file dialog back to the system's bytes. The given folders are split into
 * absolute byte components. chosenPath walks the chosen text part by part, taking bytes from a
 * matching folder, then from the proposed name, and otherwise from a re-encoding that must decode
 * back unchanged.
 */
#include "ui/file_name_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>

namespace quarvel {

namespace {

// Components of a byte path, without the empty ones that repeated or trailing slashes make.
std::vector<std::string> byteComponents(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    // Pieces left empty by repeated slashes are skipped, so "/a//b/" gives {a, b}.
    if (end > start) out.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// A folder as absolute components: a relative one is below the working folder, as the dialog
// shows it.
std::vector<std::string> absoluteComponents(const std::string& path) {
  if (path.empty() || path.front() == '/') return byteComponents(path);
  std::string cwd(4096, '\0');
  // If the working folder cannot be read, the result is empty, and an empty list never matches any
  // component.
  if (!::getcwd(cwd.data(), cwd.size())) return {};
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return byteComponents(cwd + "/" + path);
}

bool entryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::optional<std::string> chosenPath(const QString& chosen, const std::vector<std::string>& folders,
                                      const std::string& proposedName) {
  if (chosen.isEmpty()) return std::nullopt;
  std::vector<std::vector<std::string>> known;
  for (const std::string& folder : folders)
    if (!folder.empty()) known.push_back(absoluteComponents(folder));

  const bool absolute = chosen.startsWith(QLatin1Char('/'));
  const QStringList parts = chosen.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  std::vector<std::string> done;  // the bytes found so far, component by component
  std::string path = absolute ? "/" : "";
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const auto index = static_cast<std::size_t>(i);
    std::optional<std::string> bytes;
    for (const auto& folder : known) {
      // Folders are absolute, so only an absolute choice is compared with them, and part i lines
      // up with folder component i.
      if (!absolute || folder.size() <= index) continue;
      // Every part chosen so far must equal the folder's first components byte for byte. The size
      // check above keeps this range inside the folder.
      if (!std::equal(done.begin(), done.end(), folder.begin())) continue;
      if (fromPath(folder[index]) == part) {
        bytes = folder[index];
        break;
      }
    }
    if (!bytes && i + 1 == parts.size() && !proposedName.empty() && fromPath(proposedName) == part)
      bytes = proposedName;
    if (!bytes) {
      const std::string encoded = toPath(part);
      if (fromPath(encoded) != part) return std::nullopt;
      // Text holding U+FFFD encodes to bytes other than the name it was shown for, so it is
      // accepted only when an entry with those bytes exists.
      if (part.contains(QChar::ReplacementCharacter) && !entryExists(path + encoded)) return std::nullopt;
      bytes = encoded;
    }
    done.push_back(*bytes);
    path += *bytes;
    if (i + 1 < parts.size()) path += '/';
  }
  // The loop adds no slash after the last part, so a trailing one is put back. A lone "/" stays
  // "/".
  if (chosen.endsWith(QLatin1Char('/')) && !parts.isEmpty()) path += '/';
  return path;
}

QString unwritableNameMessage(const QString& chosen) {
  return QStringLiteral("Error: The name \"") + chosen +
         QStringLiteral("\" cannot be written as shown: \uFFFD stands for bytes that are not text. Type another name.");
}

}  // namespace quarvel
