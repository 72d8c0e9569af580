// The main window's panes: the find bar and the texture tree on the left, the picture on the
// right, the splitter between them, and the status panels below. The window connects them to its
// handlers.
#pragma once

#include <functional>

class QFrame;
class QMainWindow;
class QSplitter;
class QWidget;

namespace quarvel {

class CanvasView;
class FindBar;
class StatusPanels;
class TextureTreeView;

class WindowLayout {
 public:
  // Controls, named as their Qt object names.
  QFrame* PLeft = nullptr;
  // Finds textures by ID, above the tree (Ctrl+F).
  FindBar* JAMFindBar = nullptr;
  TextureTreeView* JAMTreeNT = nullptr;
  QSplitter* Splitter = nullptr;
  QFrame* PImage = nullptr;
  CanvasView* JAMImage32 = nullptr;
  StatusPanels* StatusBar = nullptr;

 protected:
  // Builds the panes into window as its central widget and status bar; makeToolBar builds the
  // tool bar in the central widget it is given and returns it, to stand above the panes.
  void buildPanes(QMainWindow& window, const std::function<QWidget*(QWidget* central)>& makeToolBar);
};

}  // namespace quarvel
