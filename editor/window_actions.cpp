/*
 * Creates the main window's actions, menus, pop-up menu and toolbar, and keeps them in
 * WindowActions' members. buildActions must run first: it makes every action, owned by the window,
 * and fills the menu bar. buildToolBar then puts some of those same actions on a toolbar inside a
 * fixed-height frame. Each button wraps the menu's QAction, so menu items and buttons share
 * enabled and checked state. Many actions start disabled, and nothing here enables them.
 */
#include "editor/window_actions.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "editor/undo_actions.h"
#include "ui/icons.h"

namespace quarvel {

namespace {

// Owned by parent; a fresh action for each place a separator is wanted.
QAction* separator(QObject* parent) {
  auto* a = new QAction(parent);
  a->setSeparator(true);
  return a;
}

}  // namespace

void WindowActions::buildActions(QMainWindow& window, QUndoStack& stack) {
  // Every action is owned by the window; a null hint leaves the status tip unset.
  auto action = [&window](const char* name, const char* caption, const char* hint) {
    auto* a = new QAction(QString::fromLatin1(caption), &window);
    a->setObjectName(QString::fromLatin1(name));
    if (hint) a->setStatusTip(QString::fromLatin1(hint));
    return a;
  };
  Open1 = action("Open1", "Open", "Open JAM");
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Save1 = action("Save1", "Save as ...", "Save JAM");
  Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // Save starts disabled, like the actions switched off in the loops below.
  Save1->setEnabled(false);
  // N2 alone among the separators gets a name and a member; the others stay anonymous.
  N2 = separator(&window);
  N2->setObjectName(QStringLiteral("N2"));
  Exit1 = action("Exit1", "Exit", "Quit Quarvel");
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  ImportCanvas1 = action("ImportCanvas1", "Import Canvas", "Import canvas from file");
  ExportCanvas1 = action("ExportCanvas1", "Export Canvas", "Export canvas to file");
  Fixblacktransparency1 = action("Fixblacktransparency1", "Fix black transparency", nullptr);
  ChangeCanvasHeight1 = action("ChangeCanvasHeight1", "Change Canvas Height", "Change the height of the canvas ");
  Options1 = action("Options1", "Options", "Configure Quarvel");
  Packtextures1 = action("Packtextures1", "Pack textures", "Move the textures into the fewest rows");
  Packtextures1->setEnabled(false);
  // Kept in the settings; it needs no document.
  Dither24bitpictures1 = action("Dither24bitpictures1", "Dither 24-bit pictures",
                                "Reduce imported 24-bit pictures to the sheet's colours by dithering");
  // Checkable, so it holds an on or off state rather than running a one-off command.
  Dither24bitpictures1->setCheckable(true);
  About1 = action("About1", "About", "About Quarvel");
  // Caption, enabled state and triggering follow the undo stack; only the name and keys are set
  // here.
  Undo1 = createStepAction(stack, true, &window);
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = createStepAction(stack, false, &window);
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* a : {ImportCanvas1, ExportCanvas1, Fixblacktransparency1, ChangeCanvasHeight1}) a->setEnabled(false);

  Textureproperties1 = action("Textureproperties1", "Texture properties", "Edit texture properties");
  Addtexture1 = action("Addtexture1", "Add texture", "Add a texture");
  Deletetexture1 = action("Deletetexture1", "Delete texture", "Delete a texture");
  Importtexture1 = action("Importtexture1", "Import texture", "Import a texture from a file");
  Exporttexture1 = action("Exporttexture1", "Export texture", "Export a texture to a file");
  Edittextureexternally1 =
      action("Edittextureexternally1", "Edit texture externally", "Edit the texture in your paint program");
  Edittextureexternally1->setEnabled(false);
  PlaceInFreeSpace1 = action("PlaceInFreeSpace1", "Place in free space",
                             "Move the texture with its pixels to the first free space that fits");
  Textureproperties1->setShortcut(QKeySequence(Qt::Key_F2));
  Deletetexture1->setShortcut(QKeySequence(Qt::Key_Delete));
  for (QAction* a : {Textureproperties1, Addtexture1, Deletetexture1, Importtexture1, Exporttexture1, PlaceInFreeSpace1})
    a->setEnabled(false);
  Find1 = action("Find1", "Find", "Find textures by ID, range or flags");
  Find1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNext1 = action("FindNext1", "Find next", "Go to the next matching texture");
  FindNext1->setShortcut(QKeySequence(Qt::Key_F3));
  FindPrevious1 = action("FindPrevious1", "Find previous", "Go to the previous matching texture");
  FindPrevious1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  for (QAction* a : {Find1, FindNext1, FindPrevious1}) a->setEnabled(false);
  ZoomIn1 = action("ZoomIn1", "Zoom in", nullptr);
  // Ctrl+= as well, for keyboards where + needs Shift.
  ZoomIn1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ZoomOut1 = action("ZoomOut1", "Zoom out", nullptr);
  ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ZoomReset1 = action("ZoomReset1", "Reset zoom", nullptr);
  ZoomReset1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  Grid1 = action("Grid1", "Grid", nullptr);
  // Grid and Overlap marks are toggles, and their toolbar buttons show the checked state.
  Grid1->setCheckable(true);
  Overlaps1 = action("Overlaps1", "Overlap marks", nullptr);
  Overlaps1->setCheckable(true);

  // Menu captions carry no accelerator letters.
  QMenuBar* bar = window.menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // Only FileMenu is kept as a member; the other menus are reached through the bar.
  FileMenu = bar->addMenu(QStringLiteral("File"));
  FileMenu->setObjectName(QStringLiteral("File1"));
  FileMenu->addActions({Open1, Save1, N2, Exit1});
  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("Edit1"));
  // Each separator is a fresh action from separator().
  edit->addActions({Undo1, Redo1, separator(&window), Find1, FindNext1, FindPrevious1, separator(&window),
                    ImportCanvas1, ExportCanvas1, Dither24bitpictures1,
                    separator(&window), Fixblacktransparency1, separator(&window), ChangeCanvasHeight1, Packtextures1,
                    separator(&window), Options1});
  QMenu* view = bar->addMenu(QStringLiteral("View"));
  view->setObjectName(QStringLiteral("View1"));
  view->addActions({ZoomIn1, ZoomOut1, ZoomReset1, separator(&window), Grid1, Overlaps1});
  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("Help1"));
  help->addAction(About1);

  // Not on the menu bar; the pop-up is reached only through PMImage.
  PMImage = new QMenu(&window);
  PMImage->setObjectName(QStringLiteral("PMImage"));
  PMImage->addActions({Textureproperties1, separator(&window), Addtexture1, Deletetexture1, PlaceInFreeSpace1,
                       separator(&window), Importtexture1, Exporttexture1, Edittextureexternally1});
  // The keys of the pop-up menu's commands work while the menu is closed.
  window.addActions({Textureproperties1, Deletetexture1, PlaceInFreeSpace1});
}

// Needs ToolBar1, so it runs only from buildToolBar once the toolbar exists. The cast relies on
// QToolBar making a QToolButton for each plain action it is given.
QToolButton* WindowActions::addToolButton(QAction* action, const char* name, const char* icon, const char* hint) {
  action->setIcon(toolbarIcon(icon));
  // Menus show no pictures.
  action->setIconVisibleInMenu(false);
  ToolBar1->addAction(action);
  auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action));
  b->setObjectName(QString::fromLatin1(name));
  // The button's hint may differ from the menu item's; the button takes the action's again
  // whenever the action changes, so the button's own is put back each time.
  const QString text = QString::fromLatin1(hint);
  auto ownHint = [b, text] {
    b->setToolTip(text);
    b->setStatusTip(text);
  };
  ownHint();
  // b is the context, so the link goes when the button is destroyed.
  QObject::connect(action, &QAction::changed, b, ownHint);
  return b;
}

void WindowActions::buildToolBar(QWidget* parent) {
  // A fixed 32-pixel frame holds the toolbar; the stretch after it keeps the buttons at the left.
  CoolBar = new QFrame(parent);
  CoolBar->setObjectName(QStringLiteral("CoolBar"));
  CoolBar->setFixedHeight(32);
  auto* band = new QHBoxLayout(CoolBar);
  band->setContentsMargins(2, 2, 2, 2);
  ToolBar1 = new QToolBar(CoolBar);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setMinimumHeight(22);
  // Neither movable nor floatable, since it sits inside the frame rather than in a window toolbar
  // area.
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  band->addWidget(ToolBar1);
  band->addStretch();

  // Each button's own hint, such as "New a texture", is kept by addToolButton over the menu
  // item's.
  TBOpen = addToolButton(Open1, "TBOpen", "open", "Open JAM file");
  TBSave = addToolButton(Save1, "TBSave", "save", "Save JAM file as ...");
  // The separators' actions are collected in toolBarSeparators_, in toolbar order.
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBNewTexture = addToolButton(Addtexture1, "TBNewTexture", "texture_new", "New a texture");
  TBDeleteTexture = addToolButton(Deletetexture1, "TBDeleteTexture", "texture_delete", "Delete a texture");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBImportTexture = addToolButton(Importtexture1, "TBImportTexture", "texture_import", "Import a texture from a file");
  TBExportTexture = addToolButton(Exporttexture1, "TBExportTexture", "texture_export", "Export a texture to a file");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBFixBlackTransparency =
      addToolButton(Fixblacktransparency1, "TBFixBlackTransparency", "fix_black", "Fix black transparency");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBZoomIn = addToolButton(ZoomIn1, "TBZoomIn", "zoom_in", "Zoom in");
  TBZoomOut = addToolButton(ZoomOut1, "TBZoomOut", "zoom_out", "Zoom out");
  TBZoomReset = addToolButton(ZoomReset1, "TBZoomReset", "zoom_reset", "Reset zoom");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBGrid = addToolButton(Grid1, "TBGrid", "grid", "Toggle grid visibility");
  TBOverlaps = addToolButton(Overlaps1, "TBOverlaps", "overlaps", "Toggle overlap marks");
}

}  // namespace quarvel
