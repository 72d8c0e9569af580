#include "shell/association.h"

#include <algorithm>
#include <stdexcept>

#include "shell/desktop_integration.h"

namespace quarvel {

namespace {

constexpr RegistryRoot kRoot = RegistryRoot::ClassesRoot;

// A class name that names one key right below the root.
bool isPlainKeyName(const std::string& name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    return c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

void checkExtension(const std::string& extension) {
  if (extension.size() < 2 || extension[0] != '.' || !isPlainKeyName(extension))
    throw std::invalid_argument("Not a file extension: \"" + extension + "\"");
}

// base, then each key on the way from base down to key.
std::vector<std::string> keysFromBase(const std::string& base, const std::string& key) {
  std::vector<std::string> keys{base};
  std::size_t pos = base.size();
  while (pos < key.size()) {
    const auto next = key.find('\\', pos + 1);
    pos = next == std::string::npos ? key.size() : next;
    keys.push_back(key.substr(0, pos));
  }
  return keys;
}

// A character after "%" that the shell takes for a placeholder: %0..%9, %*, %L, %I, %D...
bool isPlaceholderCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '*' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void checkCommandProgramPath(const std::string& programPath) {
  const std::string refused = "Cannot associate files with \"" + programPath + "\": the association's command ";
  if (programPath.find('"') != std::string::npos)
    throw std::invalid_argument(refused + "cannot carry a program path that contains a double quote.");
  for (std::size_t i = 0; i + 1 < programPath.size(); ++i)
    if (programPath[i] == '%' && isPlaceholderCharacter(programPath[i + 1]))
      throw std::invalid_argument(refused + "cannot carry a program path that contains \"" + programPath.substr(i, 2) +
                                  "\", which the shell would replace.");
}

void TMILAssociate::configure(const std::string& keyName, const std::string& programPath) {
  KeyName = keyName;
  PathToApp = programPath;
  IconPath = programPath;
  Icon = 0;
  ShellCmd = "Open";
  // The program path is quoted so that a path with blanks stays one argument.
  Shell = "\"" + programPath + "\" \"%1\"";
  TypeName = keyName + " document";
  ShowInNew = false;
  QuickView = true;
}

std::string TMILAssociate::iconText() const { return IconPath + "," + std::to_string(Icon); }

std::string TMILAssociate::classNameFor(const std::string& extension) {
  return (extension.empty() || extension[0] != '.' ? extension : extension.substr(1)) + "file";
}

std::string TMILAssociate::commandKey(const std::string& cls) const {
  return cls + "\\Shell\\" + ShellCmd + "\\Command";
}

void TMILAssociate::notify() {
  if (onAssociationsChanged) onAssociationsChanged();
}

bool TMILAssociate::isMarked(const std::string& key) {
  try {
    const auto mark = registry_.readText(kRoot, key, kCreatedBy);
    return mark && *mark == KeyName;
  } catch (const RegistryTypeError&) {
    return false;
  }
}

// The key, or a key above it up to cls, was created by this component.
bool TMILAssociate::isOwned(const std::string& cls, const std::string& key) {
  for (const std::string& k : keysFromBase(cls, key))
    if (isMarked(k)) return true;
  return false;
}

// Creates the missing keys from cls down to key; the topmost one created carries the mark, so
// removing it removes all of them.
void TMILAssociate::createOwned(const std::string& cls, const std::string& key) {
  for (const std::string& k : keysFromBase(cls, key)) {
    if (registry_.keyExists(kRoot, k)) continue;
    registry_.createKey(kRoot, k);
    registry_.writeText(kRoot, k, kCreatedBy, KeyName);
    registry_.createKey(kRoot, key);
    return;
  }
}

// Sets the key's (default) text. In a key that was there before us, the text it held is kept
// in "OldAssociation" the first time, so registering again never loses the original.
void TMILAssociate::takeOverDefault(const std::string& cls, const std::string& key, const std::string& text) {
  createOwned(cls, key);
  if (!isOwned(cls, key) && !registry_.valueExists(kRoot, key, kOldAssociation))
    registry_.writeText(kRoot, key, kOldAssociation, registry_.readText(kRoot, key, "").value_or(""));
  registry_.writeText(kRoot, key, "", text);
}

void TMILAssociate::restoreDefault(const std::string& cls, const std::string& key) {
  if (!registry_.keyExists(kRoot, key) || isOwned(cls, key)) return;
  const auto old = registry_.readText(kRoot, key, kOldAssociation);
  if (!old) return;
  if (old->empty())
    registry_.deleteValue(kRoot, key, "");
  else
    registry_.writeText(kRoot, key, "", *old);
  registry_.deleteValue(kRoot, key, kOldAssociation);
}

void TMILAssociate::removeOwned(const std::string& cls, const std::string& key) {
  for (const std::string& k : keysFromBase(cls, key)) {
    if (!registry_.keyExists(kRoot, k)) return;
    if (isMarked(k)) {
      registry_.deleteKey(kRoot, k);
      return;
    }
  }
}

void TMILAssociate::writeDocumentType() {
  if (KeyName.empty()) throw std::logic_error("The association has no KeyName");
  checkCommandProgramPath(PathToApp);
  RegistryBatch batch(registry_);
  registry_.writeText(kRoot, KeyName, "", TypeName);
  registry_.writeText(kRoot, KeyName + "\\DefaultIcon", "", iconText());
  registry_.writeText(kRoot, commandKey(KeyName), "", Shell);
  if (QuickView) registry_.writeText(kRoot, KeyName + "\\QuickView", "", "*");
  batch.commit();
  notify();
}

void TMILAssociate::registerExtension(const std::string& extension) {
  checkExtension(extension);
  if (KeyName.empty()) throw std::logic_error("The association has no KeyName");
  const std::string& ext = extension;
  // A path that no command can carry is refused before anything is written.
  checkCommandProgramPath(PathToApp);
#ifndef _WIN32
  const bool withDesktop = desktop && desktop->handles(ext);
  if (withDesktop) desktop->checkProgramPath();
#endif
  // All or nothing: the keys are written together.
  RegistryBatch batch(registry_);

  // The class the extension names; a new extension gets a class of its own.
  std::string cls;
  if (!registry_.keyExists(kRoot, ext)) {
    cls = classNameFor(ext);
    createOwned(ext, ext);
    registry_.writeText(kRoot, ext, "", cls);
  } else {
    const auto named = registry_.readText(kRoot, ext, "");
    if (named && isPlainKeyName(*named)) {
      cls = *named;
    } else {
      cls = classNameFor(ext);
      takeOverDefault(ext, ext, cls);
    }
  }

  // An existing class, another program's included, is taken over: its icon and command become
  // ours and the replaced texts are kept for unregistering.
  const std::string shellNew = cls + "\\ShellNew";
  if (!ShowInNew && registry_.keyExists(kRoot, shellNew)) registry_.deleteKey(kRoot, shellNew);
  createOwned(cls, cls);
  const auto description = registry_.readText(kRoot, cls, "");
  if (!description || description->empty()) takeOverDefault(cls, cls, TypeName);
  takeOverDefault(cls, cls + "\\DefaultIcon", iconText());
  takeOverDefault(cls, commandKey(cls), Shell);
  if (QuickView) takeOverDefault(cls, cls + "\\QuickView", "*");
  if (ShowInNew) {
    createOwned(cls, shellNew);
    if (isOwned(cls, shellNew)) registry_.writeText(kRoot, shellNew, "NullFile", "");
  }

  batch.commit();
#ifndef _WIN32
  if (withDesktop) desktop->install();
#endif
  notify();
}

void TMILAssociate::unregisterExtension(const std::string& extension) {
  checkExtension(extension);
  if (KeyName.empty()) throw std::logic_error("The association has no KeyName");
  const std::string& ext = extension;
  RegistryBatch batch(registry_);

  if (registry_.keyExists(kRoot, ext)) {
    std::optional<std::string> named;
    try {
      named = registry_.readText(kRoot, ext, "");
    } catch (const RegistryTypeError&) {
      // not a class name: there is no class to give back
    }
    if (named && isPlainKeyName(*named) && registry_.keyExists(kRoot, *named)) {
      const std::string& cls = *named;
      if (isMarked(cls)) {
        registry_.deleteKey(kRoot, cls);  // our own class
      } else {
        // Another program's class: give back what it held, remove only what we added.
        for (const std::string& key : {cls + "\\DefaultIcon", commandKey(cls), cls + "\\QuickView", cls})
          restoreDefault(cls, key);
        for (const std::string& key : {cls + "\\DefaultIcon", commandKey(cls), cls + "\\QuickView", cls + "\\ShellNew"})
          removeOwned(cls, key);
      }
    }
    if (isMarked(ext)) {
      registry_.deleteKey(kRoot, ext);
    } else {
      restoreDefault(ext, ext);
      removeOwned(ext, ext + "\\ShellNew");
    }
  }
  batch.commit();

#ifndef _WIN32
  if (desktop && desktop->handles(ext)) desktop->uninstall();
#endif
  notify();
}

}  // namespace quarvel
