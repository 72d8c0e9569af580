// The file-association component: the editor's document type and the association of an
// extension (".JAM") with the editor, kept under HKEY_CLASSES_ROOT.
#pragma once

#include <functional>
#include <string>

#include "platform/registry.h"

namespace quarvel {

class DesktopIntegration;

// The association's command is "<program>" "%1": a program path holding a double quote, or a
// "%" the shell takes for a placeholder (%1, %*, %L...), would make it split into other words or
// name other files. Throws std::invalid_argument saying so for such a path.
void checkCommandProgramPath(const std::string& programPath);

class TMILAssociate {
 public:
  // The record this component keeps in the classes root: a key's (default) text from before the
  // association is kept in a value "OldAssociation" of that key, and every key the component
  // creates for an association carries a value "CreatedBy" naming KeyName. Unregistering undoes
  // exactly that, so another program's class is never removed.
  static constexpr const char* kOldAssociation = "OldAssociation";
  static constexpr const char* kCreatedBy = "CreatedBy";

  explicit TMILAssociate(Registry& registry) : registry_(registry) {}

  std::string KeyName;       // the document type key
  std::string PathToApp;     // the program file; none of the registry writes uses it
  std::string IconPath;      // the file holding the icon
  int Icon = 0;              // the icon's index in that file
  std::string ShellCmd = "Open";
  std::string Shell;         // the command line of ShellCmd
  std::string TypeName;      // the type's description
  bool ShowInNew = false;    // offer the type in the shell's New menu
  bool QuickView = true;

  // Told after every operation that associations changed (SHChangeNotify on Windows).
  std::function<void()> onAssociationsChanged;
  // Where set, registering an extension it handles also installs the desktop's own association
  // (MIME type and application entry), and unregistering removes it again.
  DesktopIntegration* desktop = nullptr;

  // The settings for this program: KeyName := keyName, the program as PathToApp and IconPath,
  // icon 0, ShellCmd "Open", Shell = "\"<program>\" \"%1\"", TypeName = keyName + " document",
  // ShowInNew false, QuickView true.
  void configure(const std::string& keyName, const std::string& programPath);

  // IconPath, a comma and Icon: "C:\\Quarvel\\Quarvel.exe,0".
  std::string iconText() const;
  // The class an extension gets when it has none: ".JAM" -> "JAMfile".
  static std::string classNameFor(const std::string& extension);

  // Writes the document type key KeyName with its icon, command and quick view, then tells the
  // shell. Throws RegistryError, and std::invalid_argument for a program path the command
  // cannot carry (checkCommandProgramPath).
  void writeDocumentType();
  // Associates the extension (".JAM") with this program, all keys in one transaction; throws
  // RegistryError, and std::invalid_argument for a text that is not ".<name>" or a program path
  // that the command or the desktop entry cannot carry (nothing is written then).
  void registerExtension(const std::string& extension);
  // Removes the association again.
  void unregisterExtension(const std::string& extension);

 private:
  std::string commandKey(const std::string& cls) const;
  bool isMarked(const std::string& key);
  bool isOwned(const std::string& cls, const std::string& key);
  void createOwned(const std::string& cls, const std::string& key);
  void takeOverDefault(const std::string& cls, const std::string& key, const std::string& text);
  void restoreDefault(const std::string& cls, const std::string& key);
  void removeOwned(const std::string& cls, const std::string& key);
  void notify();

  Registry& registry_;
};

}  // namespace quarvel
