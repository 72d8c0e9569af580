// The file commands around the open document: the open and save dialogs, and the question about
// unsaved changes that every command leaving the document asks first. Loading itself is the
// window's (it shows the outcome); this unit is handed the function that does it.
#pragma once

#include <functional>
#include <string>

#include "editor/command_context.h"

namespace quarvel {

class TextureEditing;

class DocumentFiles : public DocumentCommands {
 public:
  // openFile loads a file as the open document; editing runs the black fix before a save.
  DocumentFiles(JamDocument& document, ModalHost& host, Quarvel2Global& options, CommandContext& context,
                TextureEditing& editing, std::function<void(const std::string&)> openFile)
      : DocumentCommands(document, host, options, context), editing_(editing), openFile_(std::move(openFile)) {}

  // Asks about unsaved changes; true when the asking command may go on.
  bool askToSaveChanges();
  // Open: the open dialog with preview, then the chosen file.
  void open();
  // Save as: true when the document was written.
  bool saveAs();

 private:
  TextureEditing& editing_;
  std::function<void(const std::string&)> openFile_;
};

}  // namespace quarvel
