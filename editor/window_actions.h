// The main window's commands as actions, in its menus and on its tool bar: each tool button is
// the tool-bar widget of its action, so enabling and triggering happen once for both. The window
// connects the actions to its handlers.
#pragma once

#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class QUndoStack;
class QWidget;

namespace quarvel {

class WindowActions {
 public:
  // Controls, named as their Qt object names.
  QWidget* CoolBar;
  QToolBar* ToolBar1;
  QToolButton *TBOpen, *TBSave, *TBNewTexture, *TBDeleteTexture, *TBImportTexture, *TBExportTexture,
      *TBFixBlackTransparency, *TBZoomIn, *TBZoomOut, *TBZoomReset, *TBGrid, *TBOverlaps;
  QAction *Open1, *Save1, *N2, *Exit1;
  QAction *Undo1, *Redo1;
  // The tool bar's own commands (the other buttons are those of menu items).
  QAction *ZoomIn1, *ZoomOut1, *ZoomReset1, *Grid1, *Overlaps1;
  // Finding textures by ID (the find bar above the tree).
  QAction *Find1, *FindNext1, *FindPrevious1;
  QAction *ImportCanvas1, *ExportCanvas1, *Fixblacktransparency1, *ChangeCanvasHeight1, *Options1;
  QAction *Packtextures1, *Dither24bitpictures1;
  QAction* About1;
  QMenu* PMImage;
  QAction *Textureproperties1, *Addtexture1, *Deletetexture1, *Importtexture1, *Exporttexture1, *PlaceInFreeSpace1;
  QAction* Edittextureexternally1;
  QMenu* FileMenu;

 protected:
  // The actions, the window's menu bar and the picture's and tree's menu; Undo and Redo over
  // stack.
  void buildActions(QMainWindow& window, QUndoStack& stack);
  // The tool bar in its band (CoolBar), a child of parent.
  void buildToolBar(QWidget* parent);

  std::vector<QAction*> toolBarSeparators_;

 private:
  // Puts action on the tool bar; its button gets the name, icon and a hint of its own.
  QToolButton* addToolButton(QAction* action, const char* name, const char* icon, const char* hint);
};

}  // namespace quarvel
