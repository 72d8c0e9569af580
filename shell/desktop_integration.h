// What makes a Linux desktop open ".jam" files with the editor: a shared-mime-info package that
// defines the type (by name and by the files' magic number), an application entry that opens
// it, and the type's default application. Installed when the extension is registered and
// removed again when it is unregistered. Where the editor itself is installed (its desktop
// entry stands in a system data folder), that entry becomes the type's default instead, and
// nothing of its own is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarvel {

// Runs the program argv[0], looked up on PATH, with exactly these arguments (no shell between)
// and waits for it. Returns its exit status, or -1 when it is not on PATH or cannot be started.
int runToolIfPresent(const std::vector<std::string>& argv);

// Runs a desktop tool; the desktop integration ignores the result, as the tools only refresh
// caches and a missing tool is no error.
using ToolRunner = std::function<void(const std::vector<std::string>& argv)>;

// An argument of a desktop entry's Exec line: quoted, with the characters the Desktop Entry
// format reserves escaped, and the escapes of a string value applied on top. Throws
// std::invalid_argument, saying why, for a path no Exec line can carry so that GLib starts it:
// one containing "%", or one that is not UTF-8.
std::string desktopExecArgument(const std::string& argument);

// The desktop entry an installed editor comes with, and the folders to look for it in.
struct InstalledEntry {
  std::string desktopFile;            // "io.github.quarvel.Quarvel.desktop"
  std::vector<std::string> dataDirs;  // searched after the user's data folder
};

class DesktopIntegration {
 public:
  static constexpr const char* kMimeType = "application/x-quarvel-jam";
  static constexpr const char* kMimePackageFile = "quarvel-jam.xml";
  static constexpr const char* kDesktopFile = "quarvel-jam.desktop";

  // Where install notes that it made the installed entry the type's default, so that uninstall
  // takes back only that: <configHome>/Quarvel/desktop-default.
  static constexpr const char* kDefaultNoteFile = "Quarvel/desktop-default";

  // programPath: the absolute path of the program to start. dataHome and configHome are the
  // user's XDG data and configuration folders; runner runs the refresh tools; installed names
  // the entry of an installed editor (none when its desktopFile is empty).
  explicit DesktopIntegration(std::string programPath, std::string dataHome = defaultDataHome(),
                              std::string configHome = defaultConfigHome(), ToolRunner runner = {},
                              InstalledEntry installed = {});

  // $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config; $XDG_DATA_DIRS,
  // else /usr/local/share and /usr/share.
  static std::string defaultDataHome();
  static std::string defaultConfigHome();
  static std::vector<std::string> defaultDataDirs();

  // The path of the installed editor's desktop entry, in the user's data folder or a system
  // one; empty when there is none.
  std::string installedEntryPath() const;

  // The extension this integration is for: ".jam" in any letter case.
  bool handles(const std::string& extension) const;

  // Throws std::invalid_argument when the program's path cannot stand in an entry's Exec line.
  void checkProgramPath() const;
  // Writes the MIME package and the application entry, then runs update-mime-database,
  // update-desktop-database and "xdg-mime default". Throws FileError when a file cannot be
  // written, and as checkProgramPath before anything is written. With an installed entry, only
  // makes that entry the type's default ("xdg-mime default"), unless it is already, and notes
  // that it did; files of an earlier registration go.
  void install();
  // Removes both files and the type's default-application entry, then refreshes the caches; the
  // installed entry's default only where install noted that it set it.
  void uninstall();

  std::string mimePackagePath() const;  // <dataHome>/mime/packages/quarvel-jam.xml
  std::string desktopEntryPath() const;  // <dataHome>/applications/quarvel-jam.desktop
  // The same text for every program path: installation writes it too.
  static std::string mimePackageText();
  std::string desktopEntryText() const;

 private:
  // Takes desktopFile out of the type's line in [Default Applications] of the list.
  void removeDefaultEntry(const std::string& listPath, const std::string& desktopFile);
  // The type's default application as the user's lists give it; empty when none.
  std::string currentDefault() const;
  void removeOwnFiles();

  std::string programPath_;
  std::string dataHome_;
  std::string configHome_;
  ToolRunner runner_;
  InstalledEntry installed_;
};

}  // namespace quarvel
