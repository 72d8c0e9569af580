/*
 * Registers the editor with a Linux desktop as the opener of JAM files by writing a
 * shared-mime-info package and a desktop entry under the user's data folder, then running the
 * refresh tools and "xdg-mime default" through the runner. When an installed editor's entry is
 * found, install instead clears any earlier files of its own, makes that entry the type's default
 * and records this in a note under the config folder, which uninstall reads to know which default
 * to take back. The mimeapps.list files are read, and rewritten line by line, touching only the
 * type's line in [Default Applications]. The code is compiled only off Windows.
 */
#include "shell/desktop_integration.h"

#ifndef _WIN32

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "platform/utf8.h"

// Passed to posix_spawn so that each tool runs with the editor's environment.
extern char** environ;

namespace quarvel {

namespace {

// Needs a regular file the process may execute; a searchable folder passes the X_OK test but fails
// S_ISREG.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's full path; empty when it is not found. Only absolute PATH entries count, so a
// program is never picked up from the current folder.
std::string findOnPath(const std::string& name) {
  if (name.empty()) return {};
  // A name holding a slash is taken as a path as given and is not searched for on PATH.
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
  const char* env = std::getenv("PATH");
  // An unset PATH uses this fixed list; a PATH that is set but empty yields one empty entry, which
  // is skipped, so nothing is found.
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The "<=" also visits an empty last entry after a trailing ':' ("/bin:" gives "/bin", then "",
  // which is skipped).
  while (start <= path.size()) {
    auto end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      // A separator is added only when the entry lacks one: "/usr/bin/" and "xdg-mime" give
      // "/usr/bin/xdg-mime".
      const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
      if (isExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// The mode is the one for a newly created file; the text goes through writeFileAtomically as raw
// bytes.
void writeText(const std::string& path, const std::string& text, int mode) {
  AtomicWriteOptions options;
  options.newFileMode = mode;
  writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options);
}

// Removes a file; false when there was none.
bool removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  const int code = errno;
  if (code == ENOENT) return false;
  // Any failure other than a missing file, a permission error for example, throws with the
  // system's code and message.
  throw FileError("Cannot delete file \"" + path + "\". " + std::strerror(code), code);
}

// Only spaces and tabs are stripped, not newlines; an all-blank string gives an empty one.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

int runToolIfPresent(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  const std::string program = findOnPath(argv[0]);
  if (program.empty()) return -1;
  std::vector<char*> args;
  // The pointers point into argv's strings, so they stay valid only while argv lives, which covers
  // the spawn below.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The tool's standard input is /dev/null, so it cannot wait for input on the editor's terminal;
  // its output streams are inherited.
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A wait that a signal interrupts (EINTR) is retried, and any other error gives -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A tool killed by a signal reports -1, the same as one that was never found.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string desktopExecArgument(const std::string& argument) {
  // GLib checks that the program exists before it expands field codes, so a "%" (written "%%")
  // in the program's path names a file that is not there and the entry is dropped; a single "%"
  // would be taken for a field code at launch. Values must be UTF-8.
  const std::string refused = "Cannot associate files with \"" + argument + "\": a desktop entry cannot name ";
  if (argument.find('%') != std::string::npos)
    throw std::invalid_argument(refused + "a program whose path contains \"%\".");
  if (!isUtf8(argument)) throw std::invalid_argument(refused + "a program whose path is not UTF-8.");
  // Quoting of an argument: reserved characters are safe between double quotes, where only
  // '"', '`', '$' and '\' need a backslash.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The escapes of a string value apply to the whole line before the quoting is undone.
  std::string out;
  // Two passes, for example the path /opt/$x becomes "/opt/\$x" when quoted, then "/opt/\\$x" once
  // the backslash is doubled; a newline becomes the two characters \n.
  for (char c : quoted) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

DesktopIntegration::DesktopIntegration(std::string programPath, std::string dataHome, std::string configHome,
                                       ToolRunner runner, InstalledEntry installed)
    : programPath_(std::move(programPath)),
      dataHome_(std::move(dataHome)),
      configHome_(std::move(configHome)),
      runner_(std::move(runner)),
      installed_(std::move(installed)) {
  // Without a runner, tools are run with runToolIfPresent and their exit status is dropped.
  if (!runner_) runner_ = [](const std::vector<std::string>& argv) { runToolIfPresent(argv); };
}

std::string DesktopIntegration::defaultDataHome() { return xdgUserFolder("XDG_DATA_HOME", ".local/share"); }
std::string DesktopIntegration::defaultConfigHome() { return xdgUserFolder("XDG_CONFIG_HOME", ".config"); }

std::vector<std::string> DesktopIntegration::defaultDataDirs() {
  const char* env = std::getenv("XDG_DATA_DIRS");
  // An empty XDG_DATA_DIRS counts as unset here, unlike the empty PATH in findOnPath, which yields
  // no folders.
  const std::string dirs = env && *env ? env : "/usr/local/share:/usr/share";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    auto end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    // Relative entries are invalid there and would depend on the current folder.
    if (!dir.empty() && dir[0] == '/') out.push_back(dir);
    start = end + 1;
  }
  return out;
}

std::string DesktopIntegration::installedEntryPath() const {
  // An empty desktopFile means no installed editor, so no folder is searched.
  if (installed_.desktopFile.empty()) return {};
  // The user's data folder comes first, then the data folders in their given order; the first
  // existing applications/<desktopFile> wins.
  std::vector<std::string> dirs{dataHome_};
  dirs.insert(dirs.end(), installed_.dataDirs.begin(), installed_.dataDirs.end());
  for (const std::string& dir : dirs) {
    const std::string path = dir + (dir.ends_with('/') ? "" : "/") + "applications/" + installed_.desktopFile;
    if (fileExists(path)) return path;
  }
  return {};
}

bool DesktopIntegration::handles(const std::string& extension) const {
  // OR-ing 0x20 maps only 'J' and 'j' to 'j' (likewise for 'a' and 'm'), so ".JAM", ".Jam" and
  // ".jam" all match, and nothing else of four characters does.
  return extension.size() == 4 && extension[0] == '.' && (extension[1] | 0x20) == 'j' &&
         (extension[2] | 0x20) == 'a' && (extension[3] | 0x20) == 'm';
}

std::string DesktopIntegration::mimePackagePath() const {
  return dataHome_ + "/mime/packages/" + kMimePackageFile;
}

std::string DesktopIntegration::desktopEntryPath() const { return dataHome_ + "/applications/" + kDesktopFile; }

std::string DesktopIntegration::mimePackageText() {
  // A file is a JAM file by its name or by its first four bytes, 7F 96 98 00.
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kMimeType +
         "\">\n"
         "    <comment>Hardware JAM texture sheet</comment>\n"
         "    <glob pattern=\"*.jam\" case-sensitive=\"false\"/>\n"
         "    <magic priority=\"50\">\n"
         "      <match type=\"big32\" offset=\"0\" value=\"0x7f969800\"/>\n"
         "    </magic>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopIntegration::desktopEntryText() const {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quarvel\n"
             "Comment=Editor for hardware JAM texture sheets\n"
             "Exec=") +
         desktopExecArgument(programPath_) + " %f\n" + "MimeType=" + kMimeType + ";\n" +
         "Terminal=false\n"
         "NoDisplay=true\n";
}

// Runs the same check as desktopEntryText and discards the quoted text.
void DesktopIntegration::checkProgramPath() const { desktopExecArgument(programPath_); }

void DesktopIntegration::install() {
  const std::string entry = desktopEntryText();  // refuses a path it cannot carry, before any write
  if (!installedEntryPath().empty()) {
    // The installed files define the type and open it; a second entry of ours would only show
    // as another handler and outlive the package.
    removeOwnFiles();
    // Our own entry is taken out of both list locations before the installed entry is made the
    // default.
    removeDefaultEntry(configHome_ + "/mimeapps.list", kDesktopFile);
    removeDefaultEntry(dataHome_ + "/applications/mimeapps.list", kDesktopFile);
    // When the user already chose the installed entry, no note is written, so uninstall leaves
    // that choice alone.
    if (currentDefault() == installed_.desktopFile) return;  // the user's own choice: not ours to note
    makeFolders(configHome_ + "/Quarvel", 0700);
    // The note holds the entry's name and a newline; uninstall reads it back to know which default
    // it may remove.
    writeText(configHome_ + "/" + kDefaultNoteFile, installed_.desktopFile + "\n", 0600);
    runner_({"xdg-mime", "default", installed_.desktopFile, kMimeType});
    return;
  }
  // Both files are written before the refresh tools run, so the caches they rebuild include them;
  // xdg-mime runs last, once the type exists.
  makeFolders(dataHome_ + "/mime/packages", 0700);
  writeText(mimePackagePath(), mimePackageText(), 0644);
  makeFolders(dataHome_ + "/applications", 0700);
  writeText(desktopEntryPath(), entry, 0644);
  runner_({"update-mime-database", dataHome_ + "/mime"});
  runner_({"update-desktop-database", dataHome_ + "/applications"});
  runner_({"xdg-mime", "default", kDesktopFile, kMimeType});
}

void DesktopIntegration::uninstall() {
  removeOwnFiles();
  // "xdg-mime default" wrote the type's default application into mimeapps.list (older versions
  // kept it below the data folder).
  std::vector<std::string> defaults{kDesktopFile};
  std::string noted;
  // A missing note is normal when install never set the installed entry as the default; any other
  // read error propagates.
  try {
    const auto bytes = readWholeFile(configHome_ + "/" + kDefaultNoteFile);
    noted = trimmed(std::string(bytes.begin(), bytes.end()));
    // trimmed keeps newlines, so the note's single trailing newline is removed here: "x.desktop\n"
    // gives "x.desktop".
    if (!noted.empty() && noted.back() == '\n') noted.pop_back();
  } catch (const FileError& e) {
    if (e.systemCode() != ENOENT) throw;
  }
  // A noted name holding any of ";=\n[]" is not used, since a mimeapps.list item cannot hold it.
  if (!noted.empty() && noted.find_first_of(";=\n[]") == std::string::npos) defaults.push_back(noted);
  for (const std::string& desktopFile : defaults) {
    removeDefaultEntry(configHome_ + "/mimeapps.list", desktopFile);
    removeDefaultEntry(dataHome_ + "/applications/mimeapps.list", desktopFile);
  }
  // The note goes last, after the defaults are taken back; a note that is missing is no error, as
  // removeFile then returns false.
  removeFile(configHome_ + "/" + kDefaultNoteFile);
}

void DesktopIntegration::removeOwnFiles() {
  const bool hadPackage = removeFile(mimePackagePath());
  const bool hadEntry = removeFile(desktopEntryPath());
  // Each refresh tool runs only when its file was actually there, so removing nothing runs no
  // tools.
  if (hadPackage) runner_({"update-mime-database", dataHome_ + "/mime"});
  if (hadEntry) runner_({"update-desktop-database", dataHome_ + "/applications"});
}

std::string DesktopIntegration::currentDefault() const {
  // The configuration folder's list is read before the older data-folder one; a list that cannot
  // be read is skipped.
  for (const std::string& listPath : {configHome_ + "/mimeapps.list", dataHome_ + "/applications/mimeapps.list"}) {
    std::string content;
    try {
      const auto bytes = readWholeFile(listPath);
      content.assign(bytes.begin(), bytes.end());
    } catch (const FileError&) {
      continue;
    }
    bool inDefaults = false;
    std::size_t start = 0;
    while (start < content.size()) {
      auto end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      const std::string line = trimmed(content.substr(start, end - start));
      start = end + 1;
      // Every section header resets the flag, so only lines under [Default Applications] are
      // looked at.
      if (!line.empty() && line[0] == '[') inDefaults = line == "[Default Applications]";
      const auto eq = line.find('=');
      if (inDefaults && eq != std::string::npos && trimmed(line.substr(0, eq)) == kMimeType) {
        const std::string list = line.substr(eq + 1);
        // The first item of the list is the default:
        // "application/x-quarvel-jam=a.desktop;b.desktop;" gives "a.desktop".
        return trimmed(list.substr(0, list.find(';')));
      }
    }
  }
  return {};
}

// Takes the application out of the type's line in [Default Applications]; the rest of the file
// stays as it is.
void DesktopIntegration::removeDefaultEntry(const std::string& listPath, const std::string& desktopFile) {
  std::string content;
  try {
    const auto bytes = readWholeFile(listPath);
    content.assign(bytes.begin(), bytes.end());
  } catch (const FileError& e) {
    // A missing list has nothing to remove; other read errors propagate.
    if (e.systemCode() == ENOENT) return;
    throw;
  }
  std::string out;
  bool inDefaults = false;
  bool changed = false;
  std::size_t start = 0;
  while (start < content.size()) {
    auto end = content.find('\n', start);
    // Remembers whether this line ended in a newline, so a file whose last line has none is
    // written back the same way.
    const bool hasNewline = end != std::string::npos;
    if (!hasNewline) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    const std::string t = trimmed(line);
    if (!t.empty() && t[0] == '[') inDefaults = t == "[Default Applications]";
    const auto eq = line.find('=');
    if (inDefaults && eq != std::string::npos && trimmed(line.substr(0, eq)) == kMimeType) {
      std::string kept;
      bool ours = false;
      const std::string list = line.substr(eq + 1);
      std::size_t p = 0;
      // The "<=" also checks an item after the last ';' when the list does not end with one.
      while (p <= list.size()) {
        auto q = list.find(';', p);
        if (q == std::string::npos) q = list.size();
        const std::string item = trimmed(list.substr(p, q - p));
        // Matching removes every copy: with "quarvel-jam.desktop;other.desktop" and desktopFile
        // quarvel-jam.desktop, kept becomes "other.desktop;".
        if (item == desktopFile)
          ours = true;
        else if (!item.empty())
          kept += item + ";";
        p = q + 1;
      }
      if (ours) {
        changed = true;
        // When ours was the only item, the whole line and its newline are dropped instead of
        // leaving an empty key.
        if (kept.empty()) continue;
        // The rewritten line loses the spacing around the key, and each kept item ends in ';'.
        line = std::string(kMimeType) + "=" + kept;
      }
    }
    out += line;
    if (hasNewline) out += '\n';
  }
  // The file is rewritten only when the type's line named desktopFile; otherwise it is left
  // untouched.
  if (changed) writeText(listPath, out, 0600);
}

}  // namespace quarvel

#endif  // !_WIN32
