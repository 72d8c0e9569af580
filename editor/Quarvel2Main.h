// The main window: it builds the menus, tool bar, texture tree, canvas view and status bar,
// connects them to the command units and makes the views follow the open document's signals.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/Quarvel2Global.h"
#include "editor/command_context.h"
#include "editor/overlay_renderer.h"
#include "editor/status_panels.h"
#include "editor/window_actions.h"
#include "editor/window_layout.h"
#include "jam/hwjam.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace quarvel {

class BitmapCommands;
class CanvasView;
class DocumentFiles;
class DocumentViews;
class DropTarget;
class ExternalEditCommands;
class JamDocument;
class ModalHost;
class RecentFilesMenu;
class FindBar;
class TextureArrangement;
class TextureEditing;
class TFTextureProperties;
class TextureTreeView;
class THWJAMOpenPreviewDialogEx;
class ShellServices;
class TFOptions;
class TFQuarvel2About;

class TFQuarvel2 : public QMainWindow, public WindowActions, public WindowLayout, public ErrorReporter, private CommandContext {
  Q_OBJECT
 public:
  // arguments: the command line without the program name, as the system's bytes. shell may be
  // null (no registry, recently-used list or association; used by tests of the window alone).
  TFQuarvel2(Quarvel2Global& state, ModalHost& host, const std::vector<std::string>& arguments, ShellServices* shell,
             QWidget* parent = nullptr);
  ~TFQuarvel2() override;

  // The controls are named as their Qt object names: the actions, menus and tool bar are
  // WindowActions', the panes WindowLayout's.
  // The drop target: files dropped on the window.
  DropTarget* DFT = nullptr;

  // The modal dialogs, made when first used (see setDialogMakers); none until then.
  TFQuarvel2About* FQuarvel2About = nullptr;
  TFOptions* FOptions = nullptr;
  TFTextureProperties* FTextureProperties = nullptr;
  // What makes each dialog and sets its pointer above. Without a maker (a window alone, in
  // tests) a dialog is there only when set from outside.
  struct DialogMakers {
    std::function<void()> about, properties, options;
  };
  void setDialogMakers(DialogMakers makers) { dialogMakers_ = std::move(makers); }
  // The dialogs, made on first use; null when they cannot be made.
  TFQuarvel2About* aboutDialog();
  TFTextureProperties* propertiesDialog() override;
  TFOptions* optionsDialog();

  Quarvel2Global& state() { return state_; }
  QString statusText(int panel) const;
  // Text written into the third panel is a note: it stays until the next note or command, and
  // comes back when a hint shown over it ends.
  void setStatusText(int panel, const QString& text);
  // The open document, with its undo history; the views follow its signals.
  JamDocument& document() { return *document_; }
  OverlayRenderer& overlay() { return overlay_; }
  // Textures out for editing in the paint program.
  ExternalEditCommands& externalEditing() { return *externalEditing_; }

  void EnableDocumentCommands(bool enabled);
  void ShowApplicationHint(const QString& hint);
  // path: the file's name as the system's bytes; the QString form is a name from Qt (a dialog).
  void OpenDocument(const std::string& path);
  void OpenDocument(const QString& path);
  void BuildTextureTree();
  void DrawOverlay(int selected);

  // Commands and event handlers.
  void Open1Click();
  // Returns true when the document was written.
  bool Save1Click();
  void Exit1Click();
  void Options1Click();
  void About1Click();
  bool FormCloseQuery();
  void FormShow();
  void dfsMRUMRUItemClick(const std::string& fileName);
  void DFTDrop(const std::vector<std::string>& files);
  void DFTDrop(const QStringList& files);
  void JAMTreeNTClick();
  void JAMTreeNTMouseDown(Qt::MouseButton button);
  void JAMImage32MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void JAMImage32MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void JAMImage32MouseLeave();
  void TBZoomInClick();
  void TBZoomOutClick();
  void TBZoomResetClick();
  void TBGridClick();
  void TBOverlapsClick();
  void FormMouseWheel(QObject* sender, Qt::KeyboardModifiers shift, int wheelDelta, QPoint mousePos, bool& handled);
  void Fixblacktransparency1Click(QObject* sender);
  void Addtexture1Click();
  void Deletetexture1Click();
  void Textureproperties1Click();
  void JAMImage32DblClick();
  void ChangeCanvasHeight1Click();
  void JAMTreeNTDblClick();
  void ExportCanvas1Click();
  void ImportCanvas1Click();
  void Exporttexture1Click();
  void Importtexture1Click();
  void Edittextureexternally1Click();
  void Packtextures1Click();
  void DialogPreview(THWJAMOpenPreviewDialogEx& sender, const QString& ext);

  // The document's error boxes.
  void showError(const std::string& message) override;

  // True once the first show's work (FormShow, right after the window was first drawn) has run.
  bool firstShowDone() const { return firstShowDone_; }

  // True once Exit or an accepted close has ended the application.
  bool terminated() const { return terminated_; }

 signals:
  // Exit asks the application to end its message loop.
  void terminateRequested();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void buildActions();
  void buildLayout();
  // The views follow the document.
  void connectDocument();
  void updateTitle();
  // CommandContext.
  QWidget* dialogParent() override { return this; }
  void showNote(const QString& text) override;
  void showPreview(THWJAMOpenPreviewDialogEx& dialog, const QString& ext) override { DialogPreview(dialog, ext); }
  CommandContext& context() { return *this; }
  void FormCreate(const std::vector<std::string>& arguments);
  void FormDestroy();
  // Zooms so that the picture point at anchor (view client coordinates) stays in place.
  void setZoom(int zoom, QPointF anchor);
  // A point of the view's client area as a canvas position.
  QPoint canvasPoint(int x, int y) const;
  OverlaySettings overlaySettings() const;
  template <class F>
  void onTriggered(QAction* action, F handler);

  Quarvel2Global& state_;
  ModalHost& host_;
  ShellServices* shell_;
  OverlayRenderer overlay_;
  JamDocument* document_;
  DocumentViews* views_ = nullptr;
  // Dragging, nudging, placing and finding textures.
  TextureArrangement* arrangement_ = nullptr;
  std::unique_ptr<TextureEditing> editing_;
  std::unique_ptr<BitmapCommands> bitmaps_;
  std::unique_ptr<ExternalEditCommands> externalEditing_;
  std::unique_ptr<DocumentFiles> files_;
  // A menu command or tool button starts: the previous note is done.
  void startCommand();
  RecentFilesMenu* recentFiles_ = nullptr;
  bool hintHandlerInstalled_ = false;
  bool shown_ = false;
  // The window stands where the last run left it; the first show does not centre it.
  bool placementRestored_ = false;
  bool painted_ = false;
  bool firstShowDone_ = false;
  DialogMakers dialogMakers_;
  // The command-line file is opened before the window is first shown; what it has to say waits
  // until the window has been drawn: the loader's messages, then an error that escaped.
  bool holdErrors_ = false;
  std::vector<std::string> heldErrors_;
  std::exception_ptr heldFailure_;
  bool terminated_ = false;
};

}  // namespace quarvel
