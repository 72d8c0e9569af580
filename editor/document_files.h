// The file commands around the open document: loading a file as the document, the open and save
// dialogs, the recently-used entries and dropped files, and the question about unsaved changes
// that every command leaving the document asks first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/command_context.h"

namespace quarvel {

class ErrorReporter;
class ShellServices;
class TextureEditing;

class DocumentFiles : public DocumentCommands {
 public:
  // editing runs the black fix before a save; reporter shows the loader's errors; shell (may be
  // null) keeps the recently-used list.
  DocumentFiles(JamDocument& document, ModalHost& host, Quarvel2Global& options, CommandContext& context,
                TextureEditing& editing, ErrorReporter& reporter, ShellServices* shell)
      : DocumentCommands(document, host, options, context), editing_(editing), reporter_(reporter), shell_(shell) {}

  // Loads path (the system's bytes) as the open document; a file that cannot be loaded leaves
  // none. Exceptions of the load come out after the document was settled.
  void load(const std::string& path);
  // A click on a recently-used entry.
  void openRecent(const std::string& fileName);
  // Files dropped on the window: the first one opens.
  void openFirst(const std::vector<std::string>& files);

  // Asks about unsaved changes; true when the asking command may go on.
  bool askToSaveChanges();
  // Open: the open dialog with preview, then the chosen file.
  void open();
  // Save as: true when the document was written.
  bool saveAs();

 private:
  TextureEditing& editing_;
  ErrorReporter& reporter_;
  ShellServices* shell_;
};

}  // namespace quarvel
