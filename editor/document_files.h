// The main window's file commands around the open document: the open and save dialogs, and the
// question about unsaved changes that every command leaving the document asks first. Loading
// itself is the window's OpenDocument.
#pragma once

#include "editor/window_commands.h"

namespace quarvel {

class DocumentFiles : public WindowCommands {
 public:
  using WindowCommands::WindowCommands;

  // Asks about unsaved changes; true when the asking command may go on.
  bool askToSaveChanges();
  // Open: the open dialog with preview, then the chosen file.
  void open();
  // Save as: true when the document was written.
  bool saveAs();
};

}  // namespace quarvel
