/*
 * Chooses the Registry behind openSystemRegistry at build time. On Windows it is a WindowsRegistry
 * that calls the system registry's UTF-16 functions, converting each UTF-8 name and text with
 * widen and narrow; elsewhere it is a FileRegistry in the default folder. Each WindowsRegistry
 * method opens its key afresh through the scoped Key class, and a failed call becomes a
 * RegistryError carrying systemText's message.
 */
#include "platform/registry.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>
#else
#include "platform/file_registry.h"
#endif

namespace quarvel {

const char* registryRootName(RegistryRoot root) {
  // Any root other than ClassesRoot is named as the current user's root.
  return root == RegistryRoot::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

#ifdef _WIN32

namespace {

// Our strings are UTF-8; the registry is used through its UTF-16 functions.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures the converted length; a failed conversion gives an empty string.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

HKEY rootHandle(RegistryRoot root) {
  return root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

std::wstring keyPath(const std::string& key) {
  std::string path = key;
  // As in normalizeKeyPath, one leading and one trailing backslash are removed, so "\Software\X\"
  // opens "Software\X"; empty parts are not checked here.
  if (!path.empty() && path.front() == '\\') path.erase(0, 1);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return widen(path);
}

// An open key, closed when it goes out of scope.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (handle_) ::RegCloseKey(handle_);
  }
  // Not copyable, so a handle is closed by only one Key.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // open reports only success or failure, while create returns the status so callers can put the
  // system's reason in the error.
  bool open(RegistryRoot root, const std::string& key, REGSAM access) {
    return ::RegOpenKeyExW(rootHandle(root), keyPath(key).c_str(), 0, access, &handle_) == ERROR_SUCCESS;
  }
  LSTATUS create(RegistryRoot root, const std::string& key) {
    return ::RegCreateKeyExW(rootHandle(root), keyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &handle_, nullptr);
  }
  HKEY get() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

std::string systemText(LSTATUS code) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The message is converted to UTF-8, and any line breaks it ends with are removed.
  std::string text = buffer ? narrow(buffer, n) : std::string();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class WindowsRegistry final : public Registry {
 public:
  void createKey(RegistryRoot root, const std::string& key) override {
    Key k;
    const LSTATUS rc = k.create(root, key);
    if (rc != ERROR_SUCCESS) throw RegistryError("Failed to create key " + key, systemText(rc));
  }

  bool keyExists(RegistryRoot root, const std::string& key) override {
    Key k;
    return k.open(root, key, KEY_READ);
  }

  bool valueExists(RegistryRoot root, const std::string& key, const std::string& name) override {
    Key k;
    if (!k.open(root, key, KEY_QUERY_VALUE)) return false;
    return ::RegQueryValueExW(k.get(), widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  std::optional<std::string> readText(RegistryRoot root, const std::string& key, const std::string& name) override {
    Key k;
    if (!k.open(root, key, KEY_QUERY_VALUE)) return std::nullopt;
    const std::wstring wname = widen(name);
    // The buffer starts at 64 units; on ERROR_MORE_DATA, bytes holds the size needed.
    std::vector<wchar_t> buffer(64);
    for (;;) {
      DWORD type = 0;
      DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
      const LSTATUS rc = ::RegQueryValueExW(k.get(), wname.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(buffer.data()), &bytes);
      if (rc == ERROR_FILE_NOT_FOUND) return std::nullopt;
      if (rc == ERROR_MORE_DATA) {
        // One extra unit is allowed beyond the reported size before the query is retried.
        buffer.resize(bytes / sizeof(wchar_t) + 1);
        continue;
      }
      if (rc != ERROR_SUCCESS) throw RegistryError("Failed to get data for '" + name + "'", systemText(rc));
      // A value that exists with a non-text type throws instead of reading as absent.
      if (type != REG_SZ && type != REG_EXPAND_SZ) throw RegistryTypeError(name);
      // The stored text need not be zero-terminated; it ends at its first zero character.
      const std::size_t units = bytes / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < units && buffer[length] != L'\0') ++length;
      // Only the counted units are converted, so a text stored without a zero ends at the end of
      // its data.
      return narrow(buffer.data(), length);
    }
  }

  void writeText(RegistryRoot root, const std::string& key, const std::string& name,
                 const std::string& text) override {
    Key k;
    LSTATUS rc = k.create(root, key);
    if (rc != ERROR_SUCCESS) throw RegistryError("Failed to create key " + key, systemText(rc));
    // Going through c_str cuts the text at its first zero character, and the size passed includes
    // the terminating zero unit.
    const std::wstring data = widen(std::string(text.c_str()));
    rc = ::RegSetValueExW(k.get(), widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) throw RegistryError("Failed to set data for '" + name + "'", systemText(rc));
  }

  std::vector<std::string> valueNames(RegistryRoot root, const std::string& key) override {
    std::vector<std::string> names;
    Key k;
    if (!k.open(root, key, KEY_QUERY_VALUE)) return names;
    DWORD longest = 0;
    if (::RegQueryInfoKeyW(k.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return names;
    // longest is counted in characters without the terminator, so two spare units are allowed.
    std::vector<wchar_t> buffer(longest + 2);
    for (DWORD index = 0;; ++index) {
      DWORD length = static_cast<DWORD>(buffer.size());
      const LSTATUS rc =
          ::RegEnumValueW(k.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
      // Values are enumerated until ERROR_NO_MORE_ITEMS; length comes back as the name's length in
      // characters.
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_MORE_DATA) {  // a value was added meanwhile with a longer name
        buffer.resize(buffer.size() * 2);
        // --index followed by the loop's ++index retries the same index with the larger buffer.
        --index;
        continue;
      }
      if (rc != ERROR_SUCCESS) throw RegistryError("Failed to get data for " + key, systemText(rc));
      names.push_back(narrow(buffer.data(), length));
    }
    return names;
  }

  bool deleteValue(RegistryRoot root, const std::string& key, const std::string& name) override {
    Key k;
    if (!k.open(root, key, KEY_SET_VALUE)) return false;
    const LSTATUS rc = ::RegDeleteValueW(k.get(), widen(name).c_str());
    // A missing key or value gives false; only other failures throw.
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) throw RegistryError("Failed to delete value '" + name + "'", systemText(rc));
    return true;
  }

  bool deleteKey(RegistryRoot root, const std::string& key) override {
    const std::wstring path = keyPath(key);
    // An empty path would name the root itself, and that is refused.
    if (path.empty()) throw RegistryError("Failed to delete key " + key);
    // RegDeleteTreeW removes the key together with all its subkeys and values.
    const LSTATUS rc = ::RegDeleteTreeW(rootHandle(root), path.c_str());
    if (rc == ERROR_FILE_NOT_FOUND) return false;
    if (rc != ERROR_SUCCESS) throw RegistryError("Failed to delete key " + key, systemText(rc));
    return true;
  }
};

}  // namespace

// The Windows registry does not use the warning handler.
std::unique_ptr<Registry> openSystemRegistry(RegistryWarningHandler) {
  return std::make_unique<WindowsRegistry>();
}

// Tells the shell that file associations have changed so that it rereads them.
void notifyShellAssociationsChanged() { ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr); }

#else

// Passes the handler to FileRegistry for warnings about damaged files.
std::unique_ptr<Registry> openSystemRegistry(RegistryWarningHandler onWarning) {
  return std::make_unique<FileRegistry>(FileRegistry::defaultFolder(), std::move(onWarning));
}

#endif

}  // namespace quarvel
