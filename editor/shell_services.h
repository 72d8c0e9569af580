// The shell facilities the main window uses, over one registry: the settings store, the
// document type and ".JAM" association, and the recently-used list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "shell/association.h"
#include "shell/desktop_integration.h"
#include "shell/editor_options.h"
#include "shell/mru_list.h"
#include "shell/settings.h"

namespace quarvel {

class ShellServices {
 public:
  // Opens the registry with the handler for the store's warnings.
  using RegistryOpener = std::function<std::unique_ptr<Registry>(RegistryWarningHandler onWarning)>;

  // programPath: the editor's own program file. desktop may be null (no desktop files).
  ShellServices(const RegistryOpener& openRegistry, std::string programPath,
                std::unique_ptr<DesktopIntegration> desktop = nullptr);
  // The user's own registry (the configuration folder's store here) and desktop.
  static std::unique_ptr<ShellServices> forThisUser(const std::string& programPath);

  Registry& registry() { return *registry_; }

  // Creation step of the main window.
  void dropMissingRecentFiles();
  void writeDocumentType();
  void readSettings(EditorOptions& options, const std::string& currentFileName);
  // Destruction step.
  void writeSettings(const EditorOptions& options);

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
  // Stores the list; at shutdown, after the main window is gone.
  void storeRecentFiles();
  void setRecentFilesChanged(std::function<void()> onChange) { mru_.onChange = std::move(onChange); }

  // Problems the store worked around (a settings file that could not be read), to show once.
  std::vector<std::string> takeWarnings();

 private:
  // Shared with the store's warning handler, which may outlive a moved-from list.
  std::shared_ptr<std::vector<std::string>> warnings_ = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<Registry> registry_;
  std::string programPath_;
  std::unique_ptr<DesktopIntegration> desktop_;
  TRegIniFile settings_;
  TMILAssociate association_;
  TdfsMRUFileList mru_;
};

}  // namespace quarvel
