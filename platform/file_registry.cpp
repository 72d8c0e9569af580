#include "platform/file_registry.h"

#ifndef _WIN32

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/reg_file.h"

namespace quarvel {

namespace {

// A key and its values; values are found through a name index once there are many of them.
class StoredKey {
 public:
  explicit StoredKey(std::string path) { key_.path = std::move(path); }

  const RegKey& key() const { return key_; }
  const std::string& path() const { return key_.path; }
  const std::vector<RegValue>& values() const { return key_.values; }

  const RegValue* find(std::string_view name) const {
    const std::size_t i = position(name);
    return i == kNone ? nullptr : &key_.values[i];
  }

  // Sets a value read from the file: a name given again replaces the value and keeps the
  // spelling it had first.
  void set(RegValue value) {
    if (const std::size_t i = position(value.name); i != kNone) {
      value.name = std::move(key_.values[i].name);
      key_.values[i] = std::move(value);
      return;
    }
    if (indexed_) names_.emplace(foldedName(value.name), key_.values.size());
    key_.values.push_back(std::move(value));
  }

  // Sets a text value; a value of that name keeps its stored spelling. True when it changed.
  bool setText(const std::string& name, const std::string& text) {
    if (const std::size_t i = position(name); i != kNone) {
      RegValue& v = key_.values[i];
      if (v.kind == RegValue::Kind::Text && v.text == text) return false;
      std::string storedName = std::move(v.name);
      v = RegValue{};
      v.name = std::move(storedName);
      v.text = text;
      return true;
    }
    RegValue added;
    added.name = name;
    added.text = text;
    if (indexed_) names_.emplace(foldedName(name), key_.values.size());
    key_.values.push_back(std::move(added));
    return true;
  }

  bool erase(std::string_view name) {
    const auto removed = std::erase_if(key_.values, [&](const RegValue& v) { return sameName(v.name, name); });
    if (removed > 0) {
      names_.clear();
      indexed_ = false;
    }
    return removed > 0;
  }

 private:
  static constexpr std::size_t kLinearLimit = 8;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t position(std::string_view name) const {
    if (key_.values.size() <= kLinearLimit) {
      for (std::size_t i = 0; i < key_.values.size(); ++i)
        if (sameName(key_.values[i].name, name)) return i;
      return kNone;
    }
    if (!indexed_) {
      names_.clear();
      for (std::size_t i = 0; i < key_.values.size(); ++i) names_.emplace(foldedName(key_.values[i].name), i);
      indexed_ = true;
    }
    const auto found = names_.find(foldedName(name));
    return found == names_.end() ? kNone : found->second;
  }

  RegKey key_;
  mutable std::unordered_map<std::string, std::size_t> names_;
  mutable bool indexed_ = false;
};

// Key paths as index keys, compared and hashed without regard to letter case.
struct FoldedHash {
  std::size_t operator()(std::string_view path) const {
    std::size_t h = 1469598103934665603ull;
    for (char c : path) h = (h ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)) * 1099511628211ull;
    return h;
  }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const { return sameName(a, b); }
};

}  // namespace

// One root's keys in file order, found by path through an index.
class FileRegistry::Document {
 public:
  Document() = default;
  // The file's sections, merged as an import merges them: a key's sections add up, a value
  // given again replaces the earlier one, and a missing parent is created before its child.
  explicit Document(std::vector<RegKey> sections) {
    index_.reserve(sections.size());
    for (RegKey& section : sections) {
      StoredKey* found = find(section.path);
      StoredKey& key = found ? *found : append(std::move(section.path));
      for (RegValue& value : section.values) key.set(std::move(value));
    }
  }
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;

  StoredKey* find(std::string_view path) {
    const auto found = index_.find(path);
    return found == index_.end() ? nullptr : &*found->second;
  }

  // The key, created with its missing parents. A new key goes after its parent's subtree, so the
  // file lists every key right after its parent and the keys created before it.
  StoredKey& ensure(const std::string& path) {
    if (StoredKey* k = find(path)) return *k;
    if (path.empty()) return insert(keys_.begin(), path);
    StoredKey* added = nullptr;
    for (std::string& missing : missingKeys(path)) {
      // Top down, so each one's parent is there by the time it comes.
      const std::string parent = parentKeyPath(missing);
      auto position = keys_.end();
      if (!parent.empty()) {
        position = std::next(index_.at(parent));
        while (position != keys_.end() && isSameOrBelow(position->path(), parent)) ++position;
      }
      added = &insert(position, std::move(missing));
    }
    return *added;
  }

  // Removes the key and everything below it.
  bool erase(std::string_view path) {
    bool removed = false;
    for (auto it = keys_.begin(); it != keys_.end();) {
      if (isSameOrBelow(it->path(), path)) {
        index_.erase(it->path());
        it = keys_.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
    return removed;
  }

  std::string text(RegistryRoot root) const {
    std::string out = regFileHeader();
    for (const StoredKey& k : keys_) appendRegKey(out, k.key(), registryRootName(root));
    return out;
  }

 private:
  using Keys = std::list<StoredKey>;

  // The key and its parents that are not in the document yet, the outermost first. A loop
  // rather than recursion: a key line may name hundreds of levels.
  std::vector<std::string> missingKeys(const std::string& path) {
    std::vector<std::string> missing;
    for (std::string key = path; !key.empty() && !find(key); key = parentKeyPath(key)) missing.push_back(key);
    std::reverse(missing.begin(), missing.end());
    return missing;
  }

  // At the end, after its missing parents.
  StoredKey& append(std::string path) {
    StoredKey* added = nullptr;
    for (std::string& missing : missingKeys(path)) added = &insert(keys_.end(), std::move(missing));
    return *added;
  }

  StoredKey& insert(Keys::iterator position, std::string path) {
    const auto added = keys_.emplace(position, std::move(path));
    index_.emplace(added->path(), added);  // the view lives in the list's node, which never moves
    return *added;
  }

  Keys keys_;
  std::unordered_map<std::string_view, Keys::iterator, FoldedHash, FoldedEqual> index_;
};

// A batch's view of one root: the store as first read, with the batch's own changes, and those
// changes for the commit.
struct FileRegistry::RootBatch {
  std::optional<Document> snapshot;
  StoreBytes snapshotBytes;      // what the file held when the snapshot was read
  bool snapshotIntact = false;   // the snapshot holds all of it (no damaged line was dropped)
  bool snapshotChanged = false;  // a change of the batch changed the snapshot
  std::vector<Change> changes;
};

namespace {

using Document = FileRegistry::Document;

int rootIndex(RegistryRoot root) { return root == RegistryRoot::ClassesRoot ? 1 : 0; }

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

  bool held() const { return fd_ >= 0; }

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

void writeStoreFile(const std::string& path, const std::string& text) {
  AtomicWriteOptions options;
  options.newFileMode = 0600;
  writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options);
}

std::string keyFailure(const std::string& key) { return "Failed to create key " + key; }

// The key path of an operation; a name the file cannot hold is refused.
std::string checkedKey(const std::string& key) {
  const auto path = normalizeKeyPath(key);
  if (!path || !isStorableName(key)) throw RegistryError(keyFailure(key), "not a valid key name");
  if (const std::string problem = keyPathLimitProblem(*path); !problem.empty())
    throw RegistryError(keyFailure(key), problem);
  return *path;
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
    int code = errno;
    if (code == EEXIST && folderExists(path)) return;
    if (code == EEXIST) code = ENOTDIR;  // something that is not a folder has the name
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

FileRegistry::~FileRegistry() = default;

std::string FileRegistry::defaultFolder() { return xdgUserFolder("XDG_CONFIG_HOME", ".config") + "/Quarvel"; }

std::string FileRegistry::filePath(RegistryRoot root) const {
  return folder_ + "/" + registryRootName(root) + ".reg";
}

std::string FileRegistry::lockPath(RegistryRoot root) const {
  return folder_ + "/" + registryRootName(root) + ".lock";
}

// Nothing there (no file, no folder) is an empty store; a file that cannot be read is an error,
// never an empty store that the next write would wipe.
std::optional<std::vector<std::uint8_t>> FileRegistry::readStore(RegistryRoot root) const {
  try {
    return readWholeFile(filePath(root));
  } catch (const FileError& e) {
    if (e.systemCode() == ENOENT || e.systemCode() == ENOTDIR) return std::nullopt;
    throw RegistryError(e.what());
  }
}

Document FileRegistry::load(RegistryRoot root, bool forChange, bool locked, StoreBytes* read, bool* intact) {
  StoreBytes bytes = readStore(root);
  if (intact) *intact = true;
  Document doc = bytes ? parseStore(root, *bytes, forChange, locked, intact) : Document();
  if (read) *read = std::move(bytes);
  return doc;
}

// A damaged file is repaired when the lock is held: the original is kept aside, the readable
// part written back. Without the lock it is used as read and never written over.
Document FileRegistry::parseStore(RegistryRoot root, const std::vector<std::uint8_t>& bytes, bool forChange,
                                  bool locked, bool* intact) {
  const std::string path = filePath(root);
  RegFileContent content = parseRegFile(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), registryRootName(root));
  Document doc(std::move(content.keys));
  if (intact) *intact = content.droppedLines == 0;
  if (content.droppedLines == 0) return doc;

  const std::string problem = "The registry file \"" + path + "\" is damaged: " +
                              std::to_string(content.droppedLines) +
                              (content.droppedLines == 1 ? " line" : " lines") +
                              " could not be read and were dropped (the first, line " +
                              std::to_string(content.firstDroppedLine) + ": " + content.firstProblem + ")";
  std::string reason = "the store's lock could not be had";
  if (locked) {
    std::string aside = path + ".bad";
    for (int n = 1; pathExists(aside) && n < 1000; ++n) aside = path + ".bad." + std::to_string(n);
    try {
      if (pathExists(aside)) throw FileError("No free name for \"" + path + ".bad\".", EEXIST);
      writeFileAtomically(aside, bytes, AtomicWriteOptions{true, 0600, true});
      try {
        writeStoreFile(path, doc.text(root));
      } catch (...) {
        ::unlink(aside.c_str());
        throw;
      }
      if (onWarning_)
        onWarning_(problem + ". The file as it was is kept as \"" + aside + "\"; every other key and value is kept.");
      return doc;
    } catch (const FileError& e) {
      reason = e.what();
    }
  }
  // It could not be set aside: never write over it, so nothing it held is lost.
  if (forChange) throw RegistryError(problem + ", and it could not be kept aside", reason);
  bool& warned = warnedUnmovable_[rootIndex(root)];
  if (!warned && onWarning_)
    onWarning_(problem + ", and it could not be kept aside (" + reason + "). The values that could be read are used.");
  warned = true;
  return doc;
}

template <class Operation>
auto FileRegistry::read(RegistryRoot root, Operation&& operation) {
  if (batchDepth_ > 0) return operation(*snapshot(root));
  // Without the folder there is nothing to read; reading never creates anything but the lock,
  // and where even that is refused (a folder the user may not write to), it reads unlocked.
  std::optional<LockFile> lock;
  if (folderExists(folder_)) lock.emplace(lockPath(root), false);
  Document doc = load(root, false, lock && lock->held());
  return operation(doc);
}

FileRegistry::Document* FileRegistry::snapshot(RegistryRoot root) {
  RootBatch& batch = *batches_[rootIndex(root)];
  if (!batch.snapshot) {
    std::optional<LockFile> lock;
    if (folderExists(folder_)) lock.emplace(lockPath(root), false);
    batch.snapshot = load(root, false, lock && lock->held(), &batch.snapshotBytes, &batch.snapshotIntact);
    for (const Change& c : batch.changes)  // queued while it could not be read
      batch.snapshotChanged = c.apply(*batch.snapshot) || batch.snapshotChanged;
  }
  return &*batch.snapshot;
}

bool FileRegistry::change(RegistryRoot root, std::string failure, std::function<bool(Document&)> apply) {
  if (batchDepth_ == 0) return writeChanges(root, {Change{std::move(failure), std::move(apply)}}, nullptr);
  RootBatch& batch = *batches_[rootIndex(root)];
  bool changed = false;
  try {
    changed = apply(*snapshot(root));
    batch.snapshotChanged = changed || batch.snapshotChanged;
  } catch (const RegistryError&) {
    // The store cannot be read now; the change is queued all the same and fails at the commit
    // if the file still cannot be read then.
  }
  batch.changes.push_back(Change{std::move(failure), std::move(apply)});
  return changed;
}

// One locked read-modify-write of a root's file. The changes are applied to what the file holds
// now; when that is still what a batch's snapshot was read from, the snapshot already holds
// them and the file need not be read into a document again.
bool FileRegistry::writeChanges(RegistryRoot root, const std::vector<Change>& changes, RootBatch* batch) {
  try {
    makeFolders(folder_, 0700);
    LockFile lock(lockPath(root), true);
    const StoreBytes bytes = readStore(root);
    bool changed = false;
    Document doc;
    if (batch && batch->snapshot && batch->snapshotIntact && bytes == batch->snapshotBytes) {
      doc = std::move(*batch->snapshot);
      batch->snapshot.reset();
      changed = batch->snapshotChanged;
    } else {
      if (bytes) doc = parseStore(root, *bytes, true, true);
      for (const Change& c : changes) changed = c.apply(doc) || changed;
    }
    if (changed) writeStoreFile(filePath(root), doc.text(root));
    return changed;
  } catch (const FileError& e) {
    throw RegistryError(changes.front().failure, e.what());
  } catch (const RegistryError& e) {
    throw RegistryError(changes.front().failure, e.what());
  }
}

void FileRegistry::beginBatch() {
  if (batchDepth_++ > 0) return;
  for (auto& batch : batches_) batch = std::make_unique<RootBatch>();
}

void FileRegistry::endBatch() {
  for (auto& batch : batches_) batch.reset();
}

void FileRegistry::commitBatch() {
  if (batchDepth_ == 0) throw std::logic_error("No registry batch to commit");
  if (--batchDepth_ > 0) return;
  std::optional<RegistryError> failure;
  for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::ClassesRoot}) {
    RootBatch& batch = *batches_[rootIndex(root)];
    if (batch.changes.empty()) continue;
    try {
      writeChanges(root, batch.changes, &batch);
    } catch (const RegistryError& e) {
      if (!failure) failure = e;
    }
  }
  endBatch();
  if (failure) throw *failure;
}

void FileRegistry::abandonBatch() {
  if (batchDepth_ == 0) return;
  if (--batchDepth_ == 0) endBatch();
}

void FileRegistry::createKey(RegistryRoot root, const std::string& key) {
  const std::string path = checkedKey(key);
  change(root, keyFailure(key), [path](Document& doc) {
    if (path.empty() || doc.find(path)) return false;
    doc.ensure(path);
    return true;
  });
}

bool FileRegistry::keyExists(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKeyPath(key);
  if (!path) return false;
  if (path->empty()) return true;
  return read(root, [&](Document& doc) { return doc.find(*path) != nullptr; });
}

bool FileRegistry::valueExists(RegistryRoot root, const std::string& key, const std::string& name) {
  const auto path = normalizeKeyPath(key);
  if (!path) return false;
  return read(root, [&](Document& doc) {
    StoredKey* k = doc.find(*path);
    return k && k->find(name);
  });
}

std::optional<std::string> FileRegistry::readText(RegistryRoot root, const std::string& key,
                                                  const std::string& name) {
  const auto path = normalizeKeyPath(key);
  if (!path) return std::nullopt;
  return read(root, [&](Document& doc) -> std::optional<std::string> {
    StoredKey* k = doc.find(*path);
    const RegValue* v = k ? k->find(name) : nullptr;
    if (!v) return std::nullopt;
    auto text = v->asText();
    if (!text) throw RegistryTypeError(name);
    return text;
  });
}

void FileRegistry::writeText(RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& text) {
  const std::string path = checkedKey(key);
  const std::string failure = "Failed to set data for '" + name + "'";
  if (!isStorableName(name)) throw RegistryError(failure, "not a valid value name");
  change(root, failure, [path, name, data = std::string(text.c_str())](Document& doc) {
    // A registry text ends at its first zero character.
    return doc.ensure(path).setText(name, data);
  });
}

std::vector<std::string> FileRegistry::valueNames(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKeyPath(key);
  if (!path) return {};
  return read(root, [&](Document& doc) {
    std::vector<std::string> names;
    if (StoredKey* k = doc.find(*path))
      for (const RegValue& v : k->values()) names.push_back(v.name);
    return names;
  });
}

bool FileRegistry::deleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
  const auto path = normalizeKeyPath(key);
  if (!path) return false;
  return change(root, "Failed to delete value '" + name + "'", [path = *path, name](Document& doc) {
    StoredKey* k = doc.find(path);
    return k && k->erase(name);
  });
}

bool FileRegistry::deleteKey(RegistryRoot root, const std::string& key) {
  const auto path = normalizeKeyPath(key);
  if (!path) return false;
  if (path->empty()) throw RegistryError("Failed to delete key " + key, "the root cannot be deleted");
  return change(root, "Failed to delete key " + key, [path = *path](Document& doc) { return doc.erase(path); });
}

}  // namespace quarvel

#endif  // !_WIN32
