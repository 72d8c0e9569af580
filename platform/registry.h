// A small registry interface over the two roots the editor uses. On Windows it is the system
// registry; elsewhere a file-backed store of our own keeps the same keys and values
// (platform/file_registry.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel {

enum class RegistryRoot { CurrentUser, ClassesRoot };

// "HKEY_CURRENT_USER" or "HKEY_CLASSES_ROOT".
const char* registryRootName(RegistryRoot root);

// A failed registry operation. message() is the platform's text ("Failed to create key %s",
// "Failed to set data for '%s'", ...), detail() the underlying cause when there is one (with the
// system's error text), and what() both, as shown to the user.
class RegistryError : public std::runtime_error {
 public:
  explicit RegistryError(const std::string& message, const std::string& detail = {})
      : std::runtime_error(detail.empty() ? message : message + ". " + detail), message_(message), detail_(detail) {}
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string message_;
  std::string detail_;
};

// A value exists but holds something other than text (a number, binary data...): "Invalid data
// type for '%s'".
class RegistryTypeError : public RegistryError {
 public:
  explicit RegistryTypeError(const std::string& valueName)
      : RegistryError("Invalid data type for '" + valueName + "'") {}
};

// Key paths are relative to the root with parts separated by a backslash ("Software\\Quarvel");
// one leading or trailing backslash is ignored and the empty path is the root itself. The empty
// value name is the key's unnamed (default) value. Key and value names compare without regard
// to letter case and keep the case they were created with.
class Registry {
 public:
  virtual ~Registry() = default;

  // Opens the key, creating it and any missing parent. Throws RegistryError
  // ("Failed to create key %s").
  virtual void createKey(RegistryRoot root, const std::string& key) = 0;
  virtual bool keyExists(RegistryRoot root, const std::string& key) = 0;
  virtual bool valueExists(RegistryRoot root, const std::string& key, const std::string& name) = 0;

  // The text of a REG_SZ or REG_EXPAND_SZ value up to its first zero character, or nothing when
  // the key or the value does not exist. Throws RegistryTypeError for a value of another type.
  virtual std::optional<std::string> readText(RegistryRoot root, const std::string& key,
                                              const std::string& name) = 0;

  // Sets a REG_SZ value (text up to its first zero character), creating the key when it is
  // missing. Throws RegistryError ("Failed to set data for '%s'").
  virtual void writeText(RegistryRoot root, const std::string& key, const std::string& name,
                         const std::string& text) = 0;

  // The names of the key's values in the order the store lists them (the default value as "");
  // empty when the key does not exist.
  virtual std::vector<std::string> valueNames(RegistryRoot root, const std::string& key) = 0;

  // Both return false when there was nothing to delete.
  virtual bool deleteValue(RegistryRoot root, const std::string& key, const std::string& name) = 0;
  // Deletes the key with all its values and everything below it.
  virtual bool deleteKey(RegistryRoot root, const std::string& key) = 0;

  // Groups the operations up to the matching commitBatch or abandonBatch (use RegistryBatch).
  // Where the store needs it (the file-backed one), a batch reads the store once, its reads see
  // the store as it was then with the batch's own changes, and its changes are written when the
  // outermost batch commits: all together, under one lock, applied to what the store holds at
  // that moment. A change inside a batch then fails only at the commit. Batches nest; an inner
  // batch joins the outer one.
  virtual void beginBatch() {}
  // Throws RegistryError when the changes cannot be written; the batch is over either way.
  virtual void commitBatch() {}
  // Ends the batch; when it is the outermost, its changes are dropped.
  virtual void abandonBatch() {}
};

// A batch for one scope: committed by commit(), abandoned when the scope is left without it.
class RegistryBatch {
 public:
  explicit RegistryBatch(Registry& registry) : registry_(registry) { registry_.beginBatch(); }
  ~RegistryBatch() {
    if (open_) registry_.abandonBatch();
  }
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

  void commit() {
    open_ = false;
    registry_.commitBatch();
  }

 private:
  Registry& registry_;
  bool open_ = true;
};

// A problem the store met and worked around (a settings file that could not be read was set
// aside); the text names the file and is meant to be shown to the user.
using RegistryWarningHandler = std::function<void(const std::string& message)>;

// The platform's registry: the system registry on Windows, otherwise the file-backed store in
// the user's configuration folder.
std::unique_ptr<Registry> openSystemRegistry(RegistryWarningHandler onWarning = {});

#ifdef _WIN32
// Tells the Windows shell that file associations changed (SHChangeNotify).
void notifyShellAssociationsChanged();
#endif

}  // namespace quarvel
