// The registry where there is no Windows registry: each root is one text file in the registry
// editor's export format ("Windows Registry Editor Version 5.00", [key] sections, "name"="text"
// lines), so the files can be read, diffed and edited by hand.
//
// Every operation reads the file afresh under an exclusive lock (flock on a lock file beside it);
// a change is a read-modify-write under that lock, written atomically. Two editors running at
// once therefore never tear the file, and the last writer of a value wins. A file that cannot be
// parsed is kept beside it under a ".bad" name, reported once through the warning handler, and
// the store starts empty.
#pragma once

#include <string>

#include "platform/registry.h"

namespace quarvel {

class FileRegistry final : public Registry {
 public:
  // folder holds HKEY_CURRENT_USER.reg and HKEY_CLASSES_ROOT.reg; it is created (mode 0700) on
  // the first change.
  explicit FileRegistry(std::string folder, RegistryWarningHandler onWarning = {});

  // $XDG_CONFIG_HOME/Quarvel, else ~/.config/Quarvel.
  static std::string defaultFolder();

  const std::string& folder() const { return folder_; }
  std::string filePath(RegistryRoot root) const;

  void createKey(RegistryRoot root, const std::string& key) override;
  bool keyExists(RegistryRoot root, const std::string& key) override;
  bool valueExists(RegistryRoot root, const std::string& key, const std::string& name) override;
  std::optional<std::string> readText(RegistryRoot root, const std::string& key, const std::string& name) override;
  void writeText(RegistryRoot root, const std::string& key, const std::string& name,
                 const std::string& text) override;
  std::vector<std::string> valueNames(RegistryRoot root, const std::string& key) override;
  bool deleteValue(RegistryRoot root, const std::string& key, const std::string& name) override;
  bool deleteKey(RegistryRoot root, const std::string& key) override;

  struct Document;  // one root's keys and values as parsed from its file (file_registry.cpp)

 private:
  template <class Operation>
  auto read(RegistryRoot root, Operation&& operation);
  template <class Operation>
  auto modify(RegistryRoot root, const std::string& failure, Operation&& operation);

  Document load(RegistryRoot root, bool forChange);

  std::string folder_;
  RegistryWarningHandler onWarning_;
  bool warnedUnmovable_[2] = {false, false};
};

// A user's base folder by the XDG rule: the variable's value when it holds an absolute path,
// otherwise fallbackBelowHome under the home folder ("~/.config" for XDG_CONFIG_HOME).
std::string xdgUserFolder(const char* variable, const char* fallbackBelowHome);

// Creates a folder and its missing parents; folders it creates get the given mode. Throws
// FileError when it cannot.
void makeFolders(const std::string& path, unsigned mode);

}  // namespace quarvel
