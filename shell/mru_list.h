// The recently-used file list: up to four full paths, the most recent on top, shown in the File
// menu and kept in HKEY_CURRENT_USER\Software\Quarvel\MRU Items as "F0", "F1", ...
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace quarvel {

class TdfsMRUFileList {
 public:
  static constexpr const char* kAutoSaveName = "Software\\Quarvel";
  static constexpr const char* kAutoSaveKey = "MRU Items";

  explicit TdfsMRUFileList(std::size_t maximum = 4) : Maximum(maximum) {}

  std::size_t Maximum;

  // Called after every change, so the menu entries can be built anew.
  std::function<void()> onChange;
  // Raised by clickItem with the clicked entry's full path, after the entry left the list.
  std::function<void(const std::string& fileName)> OnMRUItemClick;

  const std::vector<std::string>& items() const { return items_; }

  // Puts the path on top. A path already listed moves there, taking the spelling just given;
  // otherwise the bottom entries beyond Maximum go. Paths are compared exactly, and spellings
  // that differ only in letter case count as one where they name the same file (a file system
  // that ignores case).
  void add(const std::string& path);
  // The user chose entry index: it leaves the list, then OnMRUItemClick is raised with it.
  void clickItem(std::size_t index);
  // The same without the event: the entry leaves the list and its path is returned (empty for
  // an index past the end).
  std::string takeItem(std::size_t index);
  void clear();
  // Deletes, bottom to top, every entry whose file does not exist (a folder is no file).
  void removeMissingFiles();

  // Replaces the entries by the stored ones, in the order the registry lists them; empty and
  // non-text values are skipped and Maximum is not applied. Throws RegistryError.
  void load(Registry& registry);
  // Stores the entries from the top as "F0", "F1", ..., replacing the stored list in one
  // transaction; an empty list leaves no subkey. Throws RegistryError.
  void store(Registry& registry) const;

  // The menu caption of the entry at index: "&" + position character ("1".."9", "0",
  // "A".."Z") + " " + the file name with extension ("&" in the name doubled).
  static std::string caption(std::size_t index, const std::string& path);

 private:
  void changed();

  std::vector<std::string> items_;
};

}  // namespace quarvel
