// The main window's file commands around the open document: the open and save dialogs, and the
// question about unsaved changes that every command leaving the document asks first. Loading
// itself is the window's OpenDocument.
#pragma once

namespace quarvel {

class DocumentHistory;
class ModalHost;
class TFQuarvel2;
struct Quarvel2Global;

class DocumentFiles {
 public:
  DocumentFiles(TFQuarvel2& window, Quarvel2Global& state, ModalHost& host, DocumentHistory& history);

  // Asks about unsaved changes; true when the asking command may go on.
  bool askToSaveChanges();
  // Open: the open dialog with preview, then the chosen file.
  void open();
  // Save as: true when the document was written.
  bool saveAs();

 private:
  TFQuarvel2& window_;
  Quarvel2Global& state_;
  ModalHost& host_;
  DocumentHistory& history_;
};

}  // namespace quarvel
