// What makes a Linux desktop open ".jam" files with the editor: a shared-mime-info package that
// defines the type (by name and by the files' magic number), an application entry that opens
// it, and the type's default application. Installed when the extension is registered and
// removed again when it is unregistered.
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

class DesktopIntegration {
 public:
  static constexpr const char* kMimeType = "application/x-quarvel-jam";
  static constexpr const char* kMimePackageFile = "quarvel-jam.xml";
  static constexpr const char* kDesktopFile = "quarvel-jam.desktop";

  // programPath: the absolute path of the program to start. dataHome and configHome are the
  // user's XDG data and configuration folders; runner runs the refresh tools.
  explicit DesktopIntegration(std::string programPath, std::string dataHome = defaultDataHome(),
                              std::string configHome = defaultConfigHome(), ToolRunner runner = {});

  // $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config.
  static std::string defaultDataHome();
  static std::string defaultConfigHome();

  // The extension this integration is for: ".jam" in any letter case.
  bool handles(const std::string& extension) const;

  // Throws std::invalid_argument when the program's path cannot stand in an entry's Exec line.
  void checkProgramPath() const;
  // Writes the MIME package and the application entry, then runs update-mime-database,
  // update-desktop-database and "xdg-mime default". Throws FileError when a file cannot be
  // written, and as checkProgramPath before anything is written.
  void install();
  // Removes both files and the type's default-application entry, then refreshes the caches.
  void uninstall();

  std::string mimePackagePath() const;  // <dataHome>/mime/packages/quarvel-jam.xml
  std::string desktopEntryPath() const;  // <dataHome>/applications/quarvel-jam.desktop
  // The same text for every program path: installation writes it too.
  static std::string mimePackageText();
  std::string desktopEntryText() const;

 private:
  void removeDefaultEntry(const std::string& listPath);

  std::string programPath_;
  std::string dataHome_;
  std::string configHome_;
  ToolRunner runner_;
};

}  // namespace quarvel
