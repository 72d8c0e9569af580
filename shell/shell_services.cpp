/*
 * Binds the settings store, the association and the recently-used list to one registry, and splits
 * their writes into a start-up batch and a shutdown batch. The start-up batch opens in the
 * constructor, before the store and the association are built. finishStartup closes it, and
 * readSettings, writeSettings, the association calls, storeRecentFiles and the destructor each
 * call it, so the first of them to run commits start-up's changes. When that commit fails the run
 * becomes read-only: writeSettings does nothing and storeRecentFiles drops the shutdown batch.
 */
#include "shell/shell_services.h"

#include <utility>

#include "shell/shell_services.h"

namespace quarvel {

const char* const AppKeyName = "Quarvel - Beta";

// The lambda captures the shared warning list by value, so the handler keeps that list alive.
// warnings_ is declared first and startup_ before settings_, so the batch already exists when the
// store creates its key.
ShellServices::ShellServices(const RegistryOpener& openRegistry, std::string programPath,
                             std::unique_ptr<DesktopIntegration> desktop)
    : registry_(openRegistry([sink = warnings_](const std::string& message) { sink->push_back(message); })),
      programPath_(std::move(programPath)),
      desktop_(std::move(desktop)),
      startup_(std::in_place, *registry_),
      settings_(*registry_),
      association_(*registry_) {
  association_.configure(AppKeyName, programPath_);
  association_.desktop = desktop_.get();
#ifdef _WIN32
  association_.onAssociationsChanged = notifyShellAssociationsChanged;
#endif
  // The list loads itself while the main window is built, before its creation step. A list
  // that cannot be read starts empty; the user hears why when the window shows.
  try {
    mru_.load(*registry_);
  } catch (const std::exception& e) {
    warnings_->push_back(std::string("The recently-used files could not be read: ") + e.what());
  }
}

ShellServices::~ShellServices() {
  try {
    finishStartup();
    // A shutdown batch still open here means storeRecentFiles never ran, so its changes are
    // committed now.
    if (shutdown_) shutdown_->commit();
  } catch (const std::exception&) {
    // The editor is gone; there is no one left to tell.
  }
}

void ShellServices::finishStartup() {
  if (!startup_) return;
  try {
    startup_->commit();
  } catch (const std::exception& e) {
    // A failed start-up commit makes the run read-only instead of ending it. The batch is dropped
    // in either case, so the commit is tried at most once.
    readOnly_ = true;
    warnings_->push_back(std::string("The settings cannot be saved: ") + e.what() +
                         ". The editor keeps running without saving them.");
  }
  startup_.reset();
}

std::unique_ptr<ShellServices> ShellServices::forThisUser(const std::string& programPath) {
  return std::make_unique<ShellServices>(
      [](RegistryWarningHandler onWarning) { return openSystemRegistry(std::move(onWarning)); }, programPath,
      std::make_unique<DesktopIntegration>(
          programPath, DesktopIntegration::defaultDataHome(), DesktopIntegration::defaultConfigHome(), ToolRunner{},
          InstalledEntry{QUARVEL_APP_ID ".desktop", DesktopIntegration::defaultDataDirs()}));
}

void ShellServices::dropMissingRecentFiles() { mru_.removeMissingFiles(); }

void ShellServices::writeDocumentType() { association_.writeDocumentType(); }

void ShellServices::readSettings(EditorOptions& options, const std::string& currentFileName) {
  try {
    readOptions(settings_, AppKeyName, options, currentFileName, programPath_);
  } catch (...) {
    finishStartup();
    throw;
  }
  finishStartup();
}

void ShellServices::writeSettings(const EditorOptions& options) {
  finishStartup();
  if (readOnly_) return;
  // The batch is opened here unless an earlier step opened it, and it holds the options' writes
  // until storeRecentFiles commits.
  if (!shutdown_) shutdown_.emplace(*registry_);
  writeOptions(settings_, AppKeyName, options);
}

void ShellServices::registerExtension() {
  finishStartup();
  association_.registerExtension(".JAM");
}

void ShellServices::unregisterExtension() {
  finishStartup();
  association_.unregisterExtension(".JAM");
}

void ShellServices::addRecentFile(const std::string& path) { mru_.add(path); }

std::string ShellServices::recentFileCaption(std::size_t index) const {
  // .at throws std::out_of_range for an index past the end of the list.
  return TdfsMRUFileList::caption(index, mru_.items().at(index));
}

std::string ShellServices::takeRecentFile(std::size_t index) { return mru_.takeItem(index); }

void ShellServices::storeRecentFiles() {
  finishStartup();
  if (readOnly_) {
    shutdown_.reset();
    return;
  }
  if (!shutdown_) shutdown_.emplace(*registry_);
  try {
    mru_.store(*registry_);
    shutdown_->commit();
  } catch (...) {
    shutdown_.reset();
    throw;
  }
  shutdown_.reset();
}

std::vector<std::string> ShellServices::takeWarnings() { return std::exchange(*warnings_, {}); }

}  // namespace quarvel
