/*
 * Builds the main window's central widget: a zero-margin column with the tool bar made by the
 * caller's callback on top and a horizontal splitter below it. The splitter holds the find bar and
 * texture tree on the left and the picture view on a grey panel on the right. The status panels
 * become the window's status bar. The members set here are the ones the window later connects to
 * its handlers.
 */
#include "editor/window_layout.h"

#include <QColor>
#include <QFrame>
#include <QMainWindow>
#include <QPalette>
#include <QSplitter>
#include <QVBoxLayout>

#include "editor/canvas_view.h"
#include "editor/find_bar.h"
#include "editor/status_panels.h"
#include "editor/texture_tree.h"
#include "ui/icons.h"
#include "ui/system_colors.h"

namespace quarvel {

void WindowLayout::buildPanes(QMainWindow& window, const std::function<QWidget*(QWidget* central)>& makeToolBar) {
  auto* central = new QWidget(&window);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The callback runs before the splitter exists, with central as parent; its widget goes into the
  // column only at the end, so it sits above the splitter.
  QWidget* toolBar = makeToolBar(central);

  Splitter = new QSplitter(Qt::Horizontal, central);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setHandleWidth(3);
  Splitter->setChildrenCollapsible(false);

  PLeft = new QFrame(Splitter);
  PLeft->setObjectName(QStringLiteral("PLeft"));
  PLeft->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* leftLayout = new QVBoxLayout(PLeft);
  leftLayout->setContentsMargins(1, 1, 1, 1);
  JAMFindBar = new FindBar(PLeft);
  leftLayout->addWidget(JAMFindBar);
  JAMTreeNT = new TextureTreeView(PLeft);
  JAMTreeNT->setObjectName(QStringLiteral("JAMTreeNT"));
  JAMTreeNT->setImages(treeImages());
  // With a custom policy the tree emits customContextMenuRequested instead of showing a default
  // menu, so the window can show its own menu.
  JAMTreeNT->setContextMenuPolicy(Qt::CustomContextMenu);
  leftLayout->addWidget(JAMTreeNT);

  PImage = new QFrame(Splitter);
  PImage->setObjectName(QStringLiteral("PImage"));
  PImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PImage->setAutoFillBackground(true);
  QPalette grey = PImage->palette();
  grey.setColor(QPalette::Window, QColor::fromRgb(colorToPixel(clGray)));
  PImage->setPalette(grey);
  auto* imageLayout = new QVBoxLayout(PImage);
  imageLayout->setContentsMargins(1, 1, 1, 1);
  JAMImage32 = new CanvasView(PImage);
  JAMImage32->setObjectName(QStringLiteral("JAMImage32"));
  JAMImage32->setContextMenuPolicy(Qt::CustomContextMenu);
  imageLayout->addWidget(JAMImage32);

  Splitter->addWidget(PLeft);
  Splitter->addWidget(PImage);
  // Only the picture pane takes extra width when the window is resized; the left pane keeps its
  // size.
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  // The left pane gets 169 pixels and the picture gets 454 - 169 - 3 = 282, the 3 being the handle
  // width set above, out of a total of 454.
  Splitter->setSizes({169, 454 - 169 - 3});

  column->addWidget(toolBar);
  column->addWidget(Splitter, 1);
  window.setCentralWidget(central);

  StatusBar = new StatusPanels(&window);
  window.setStatusBar(StatusBar);
}

}  // namespace quarvel
