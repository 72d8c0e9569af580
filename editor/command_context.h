// What the command units of the editor work with: the document they change, the modal seam for
// their dialogs and boxes, the options, and the few things of the window they need (a parent
// for their dialogs, the status-bar note, the properties dialog, the file dialogs' preview).
// They never touch the views: those follow the document.
#pragma once

#include <QString>

class QWidget;

namespace quarvel {

class JamDocument;
class ModalHost;
class TFTextureProperties;
class THWJAMOpenPreviewDialogEx;
struct Quarvel2Global;

class CommandContext {
 public:
  virtual ~CommandContext() = default;
  virtual QWidget* dialogParent() = 0;
  // A note in the status bar.
  virtual void showNote(const QString& text) = 0;
  // The properties dialog, or null before it is made.
  virtual TFTextureProperties* propertiesDialog() = 0;
  virtual void showPreview(THWJAMOpenPreviewDialogEx& dialog, const QString& ext) = 0;
};

// The base of the command units.
class DocumentCommands {
 public:
  DocumentCommands(JamDocument& document, ModalHost& host, Quarvel2Global& options, CommandContext& context)
      : document_(document), host_(host), options_(options), context_(context) {}

 protected:
  // False, with a note in the status bar, when the selection names no texture of the open
  // document (a document without textures): the texture commands then do nothing else.
  bool selectionNamesTexture();

  JamDocument& document_;
  ModalHost& host_;
  Quarvel2Global& options_;
  CommandContext& context_;
};

}  // namespace quarvel
