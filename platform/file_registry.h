// The registry where there is no Windows registry: each root is one text file in the registry
// editor's export format (platform/reg_file.h), so the files can be read, diffed and edited by
// hand.
//
// A file is read into an indexed document (keys by path, values by name). Outside a batch every
// operation reads the file afresh; a change is a read-modify-write under an exclusive lock
// (flock on a lock file beside it), written atomically. A batch (Registry::beginBatch) reads each
// root once and writes all its changes in one such read-modify-write, so a group of values
// written together is stored as a whole or not at all, and two editors writing at once never mix
// their groups: the last one to commit wins.
//
// A damaged file loses only the lines that cannot be read: the original is kept beside it under
// a ".bad" name, the file is written again with everything that could be read, and a warning
// says how many lines were dropped. A folder that may not be written to is read all the same;
// only changes then fail, naming the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace quarvel {

class FileRegistry final : public Registry {
 public:
  // folder holds HKEY_CURRENT_USER.reg and HKEY_CLASSES_ROOT.reg; it is created (mode 0700) on
  // the first change.
  explicit FileRegistry(std::string folder, RegistryWarningHandler onWarning = {});
  ~FileRegistry() override;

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

  void beginBatch() override;
  void commitBatch() override;
  void abandonBatch() override;

  class Document;  // one root's keys and values, indexed (file_registry.cpp)

 private:
  // A change, applied once to the batch's snapshot and again to the file's content when it is
  // written; true when it changed something. failure is the message when it cannot be written.
  struct Change {
    std::string failure;
    std::function<bool(Document&)> apply;
  };
  struct RootBatch;

  // A root's file as read: nothing when there is none.
  using StoreBytes = std::optional<std::vector<std::uint8_t>>;

  template <class Operation>
  auto read(RegistryRoot root, Operation&& operation);
  bool change(RegistryRoot root, std::string failure, std::function<bool(Document&)> apply);
  bool writeChanges(RegistryRoot root, const std::vector<Change>& changes, RootBatch* batch);
  Document* snapshot(RegistryRoot root);
  StoreBytes readStore(RegistryRoot root) const;
  // intact: the document holds the whole file (no damaged line was dropped).
  Document load(RegistryRoot root, bool forChange, bool locked, StoreBytes* read = nullptr, bool* intact = nullptr);
  Document parseStore(RegistryRoot root, const std::vector<std::uint8_t>& bytes, bool forChange, bool locked,
                      bool* intact = nullptr);
  std::string lockPath(RegistryRoot root) const;
  void endBatch();

  std::string folder_;
  RegistryWarningHandler onWarning_;
  bool warnedUnmovable_[2] = {false, false};
  int batchDepth_ = 0;
  std::unique_ptr<RootBatch> batches_[2];
};

// A user's base folder by the XDG rule: the variable's value when it holds an absolute path,
// otherwise fallbackBelowHome under the home folder ("~/.config" for XDG_CONFIG_HOME).
std::string xdgUserFolder(const char* variable, const char* fallbackBelowHome);

// Creates a folder and its missing parents; folders it creates get the given mode. Throws
// FileError when it cannot.
void makeFolders(const std::string& path, unsigned mode);

}  // namespace quarvel
