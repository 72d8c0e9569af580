// The main window: menus, tool bar, texture tree, canvas view and status bar, and the commands
// that open, show, select and save documents.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/Quarvel2Global.h"
#include "editor/overlay_renderer.h"
#include "jam/hwjam.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace quarvel {

class BitmapCommands;
class CanvasView;
class DocumentFiles;
class DocumentHistory;
class DropTarget;
class ModalHost;
class RecentFilesMenu;
class TextureEditing;
class TFTextureProperties;
class TextureTreeView;
class THWJAMOpenPreviewDialogEx;
class ShellServices;
class TFOptions;
class TFQuarvel2About;

// The labels of the tree nodes and value prompts, by index.
extern const char* const FieldLabels[8];
// The header a new texture starts from.
extern const THWJAM_HEADER NewTextureTemplate;
// The settings section and the document type's key.
extern const char* const AppKeyName;

class TFQuarvel2 : public QMainWindow, public ErrorReporter {
  Q_OBJECT
 public:
  // arguments: the command line without the program name, as the system's bytes. shell may be
  // null (no registry, recently-used list or association; used by tests of the window alone).
  TFQuarvel2(Quarvel2Global& state, ModalHost& host, const std::vector<std::string>& arguments, ShellServices* shell,
             QWidget* parent = nullptr);
  ~TFQuarvel2() override;

  // Controls, named as their Qt object names.
  QWidget* CoolBar;
  QToolBar* ToolBar1;
  QToolButton *TBOpen, *TBSave, *TBNewTexture, *TBDeleteTexture, *TBImportTexture, *TBExportTexture,
      *TBFixBlackTransparency, *TBZoomIn, *TBZoomOut, *TBZoomReset, *TBGrid;
  QFrame* PLeft;
  TextureTreeView* JAMTreeNT;
  QSplitter* Splitter;
  QFrame* PImage;
  CanvasView* JAMImage32;
  QStatusBar* StatusBar;
  QAction *Open1, *Save1, *N2, *Exit1;
  QAction *Undo1, *Redo1;
  QAction *ImportCanvas1, *ExportCanvas1, *Fixblacktransparency1, *ChangeCanvasHeight1, *Options1;
  QAction* About1;
  QMenu* PMImage;
  QAction *Textureproperties1, *Addtexture1, *Deletetexture1, *Importtexture1, *Exporttexture1;
  QMenu* FileMenu;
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
  TFTextureProperties* propertiesDialog();
  TFOptions* optionsDialog();

  Quarvel2Global& state() { return state_; }
  QString statusText(int panel) const;
  // Text written into the third panel is a note: it stays until the next note or command, and
  // comes back when a hint shown over it ends.
  void setStatusText(int panel, const QString& text);
  // The undo and redo history of the open document.
  DocumentHistory& history() { return *history_; }
  OverlayRenderer& overlay() { return overlay_; }

  // Operations shared by the commands.
  void SetModified(bool value);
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
  void FormMouseWheel(QObject* sender, Qt::KeyboardModifiers shift, int wheelDelta, QPoint mousePos, bool& handled);
  void Fixblacktransparency1Click(QObject* sender);
  void Addtexture1Click();
  void Deletetexture1Click();
  void Textureproperties1Click();
  void JAMImage32DblClick();
  void ChangeCanvasHeight1Click();
  void EditCanvasHeight(int nodeIndex);
  void JAMTreeNTDblClick();
  void ExportCanvas1Click();
  void ImportCanvas1Click();
  void Exporttexture1Click();
  void Importtexture1Click();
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
  void FormCreate(const std::vector<std::string>& arguments);
  void FormDestroy();
  void clearView();
  // Zooms so that the picture point at anchor (view client coordinates) stays in place.
  void setZoom(int zoom, QPointF anchor);
  // A point of the view's client area as a canvas position.
  QPoint canvasPoint(int x, int y) const;
  OverlaySettings overlaySettings() const;
  QToolButton* addToolButton(const char* name, const char* icon, const char* hint);
  template <class F>
  void onTriggered(QAction* action, F handler);

  Quarvel2Global& state_;
  ModalHost& host_;
  ShellServices* shell_;
  OverlayRenderer overlay_;
  DocumentHistory* history_;
  std::unique_ptr<TextureEditing> editing_;
  std::unique_ptr<BitmapCommands> bitmaps_;
  std::unique_ptr<DocumentFiles> files_;
  QLabel* panels_[3];
  QString note_;  // the third panel's note, shown whenever no hint is
  // A menu command or tool button starts: the previous note is done.
  void startCommand();
  std::vector<QAction*> toolBarSeparators_;
  RecentFilesMenu* recentFiles_ = nullptr;
  bool hintHandlerInstalled_ = false;
  bool shown_ = false;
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
