#include "shell/mru_list.h"

#include <algorithm>

#include "platform/file_io.h"

namespace quarvel {

namespace {

bool sameLetters(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// Names that differ in letter case are one entry only where they lead to one file, as on a file
// system that ignores case; elsewhere "Track.jam" and "track.jam" are two files.
bool samePath(const std::string& a, const std::string& b) {
#ifdef _WIN32
  return sameLetters(a, b);
#else
  return a == b || (sameLetters(a, b) && sameFile(a, b));
#endif
}

std::string subkey() { return std::string(TdfsMRUFileList::kAutoSaveName) + "\\" + TdfsMRUFileList::kAutoSaveKey; }

}  // namespace

void TdfsMRUFileList::changed() {
  if (onChange) onChange();
}

void TdfsMRUFileList::add(const std::string& path) {
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const std::string& item) { return samePath(item, path); });
  if (found != items_.end()) {
    items_.erase(found);
    items_.insert(items_.begin(), path);
  } else {
    items_.insert(items_.begin(), path);
    while (items_.size() > Maximum) items_.pop_back();
  }
  changed();
}

std::string TdfsMRUFileList::takeItem(std::size_t index) {
  if (index >= items_.size()) return {};
  std::string path = items_[index];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  changed();
  return path;
}

void TdfsMRUFileList::clickItem(std::size_t index) {
  if (index >= items_.size()) return;
  const std::string path = takeItem(index);
  if (OnMRUItemClick) OnMRUItemClick(path);
}

void TdfsMRUFileList::clear() {
  items_.clear();
  changed();
}

void TdfsMRUFileList::removeMissingFiles() {
  bool removed = false;
  for (std::size_t i = items_.size(); i-- > 0;) {
    // Only a file known to be gone (or something that is no file, a folder) leaves; one that
    // cannot be looked up now (a folder on the way that may not be searched) stays.
    const FileStatus status = fileStatus(items_[i]);
    if (status == FileStatus::Missing || status == FileStatus::NotRegular) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  if (removed) changed();
}

void TdfsMRUFileList::load(Registry& registry) {
  RegistryBatch batch(registry);  // one read of the store for all the values
  items_.clear();
  registry.createKey(RegistryRoot::CurrentUser, kAutoSaveName);
  const std::string key = subkey();
  for (const std::string& name : registry.valueNames(RegistryRoot::CurrentUser, key)) {
    try {
      const auto text = registry.readText(RegistryRoot::CurrentUser, key, name);
      if (text && !text->empty()) items_.push_back(*text);
    } catch (const RegistryTypeError&) {
      // not a path: skipped like an empty value
    }
  }
  batch.commit();
  changed();
}

void TdfsMRUFileList::store(Registry& registry) const {
  // One transaction: the stored list is always exactly one editor's list, never a mix of two
  // that close at the same moment.
  RegistryBatch batch(registry);
  registry.createKey(RegistryRoot::CurrentUser, kAutoSaveName);
  const std::string key = subkey();
  registry.deleteKey(RegistryRoot::CurrentUser, key);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Appended, not "F" + string: GCC 12 warns falsely (-Wrestrict) on that form when inlined.
    std::string name = "F";
    name += std::to_string(i);
    registry.writeText(RegistryRoot::CurrentUser, key, name, items_[i]);
  }
  batch.commit();
}

std::string TdfsMRUFileList::caption(std::size_t index, const std::string& path) {
  std::string name;
  for (char c : fileNamePart(path)) {
    if (c == '&') name += '&';  // a literal ampersand, not an accelerator
    name += c;
  }
  if (index >= 36) return name;
  // The accelerator: 1-9, then 0, then A-Z. Built by appending (see store()).
  char key = '0';
  if (index < 9)
    key = static_cast<char>('1' + index);
  else if (index > 9)
    key = static_cast<char>('A' + (index - 10));
  std::string text = "&";
  text += key;
  text += ' ';
  text += name;
  return text;
}

}  // namespace quarvel
