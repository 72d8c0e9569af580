// The shell facilities the main window uses, over one registry: the settings store, the
// document type and ".JAM" association, and the recently-used list.
//
// Start-up (from construction to readSettings) and shutdown (from writeSettings to
// storeRecentFiles) each form one registry batch: the store is read once and their changes are
// written in one locked step. When start-up's changes cannot be written (a configuration
// folder the user may not write to, ...), the run goes on with what could be read, writes no
// settings, and a warning names the reason.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "shell/association.h"
#include "shell/desktop_integration.h"
#include "shell/editor_options.h"
#include "shell/mru_list.h"
#include "shell/settings.h"

namespace quarvel {

// The settings section and the document type's key.
extern const char* const AppKeyName;

class ShellServices {
 public:
  // Opens the registry with the handler for the store's warnings.
  using RegistryOpener = std::function<std::unique_ptr<Registry>(RegistryWarningHandler onWarning)>;

  // programPath: the editor's own program file. desktop may be null (no desktop files).
  ShellServices(const RegistryOpener& openRegistry, std::string programPath,
                std::unique_ptr<DesktopIntegration> desktop = nullptr);
  // Writes what start-up or shutdown left unwritten (when their last step did not run).
  ~ShellServices();
  // The user's own registry (the configuration folder's store here) and desktop.
  static std::unique_ptr<ShellServices> forThisUser(const std::string& programPath);

  Registry& registry() { return *registry_; }

  // Creation step of the main window.
  void dropMissingRecentFiles();
  void writeDocumentType();
  // The last start-up step: reads the options, then writes start-up's changes (the store's key,
  // the document type), also when reading failed.
  void readSettings(EditorOptions& options, const std::string& currentFileName);
  // Destruction step: the options join shutdown's changes (nothing when the run may not write).
  void writeSettings(const EditorOptions& options);
  // False once start-up found that the settings cannot be written.
  bool settingsWritable() const { return !readOnly_; }

  // The association, on request.
  void registerExtension();
  void unregisterExtension();

  // The recently-used list.
  void addRecentFile(const std::string& path);
  std::vector<std::string> recentFiles() const { return mru_.items(); }
  std::string recentFileCaption(std::size_t index) const;
  // Takes the entry out of the list, as a click on it does, and returns its path.
  std::string takeRecentFile(std::size_t index);
  void clearRecentFiles() { mru_.clear(); }
  // The last shutdown step, after the main window is gone: stores the list and writes
  // shutdown's changes in one go. Throws RegistryError.
  void storeRecentFiles();
  void setRecentFilesChanged(std::function<void()> onChange) { mru_.onChange = std::move(onChange); }

  // Problems the store worked around (a settings file that could not be read), to show once.
  std::vector<std::string> takeWarnings();

 private:
  void finishStartup();

  // Shared with the store's warning handler, which may outlive a moved-from list.
  std::shared_ptr<std::vector<std::string>> warnings_ = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<Registry> registry_;
  std::string programPath_;
  std::unique_ptr<DesktopIntegration> desktop_;
  std::optional<RegistryBatch> startup_;
  std::optional<RegistryBatch> shutdown_;
  bool readOnly_ = false;
  TRegIniFile settings_;
  TMILAssociate association_;
  TdfsMRUFileList mru_;
};

}  // namespace quarvel
