// A reference of the cold-start benchmark: a plain Qt main window of the editor's size with the
// editor's menus, tool bar and status bar texts, and no document (an empty tree and picture
// area). It is what the editor's window costs without anything of its own: no icons, settings,
// document or overlay. Ended after its first paint by the same probe as the editor.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include "app/startup_probe.h"

int main(int, char** argv) {
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QMainWindow window;
  window.resize(454, 500);
  window.setWindowTitle(QStringLiteral("Quarvel2000"));

  auto add = [&window](QMenu* menu, const char* caption, const char* hint) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    if (hint) a->setStatusTip(QString::fromLatin1(hint));
  };
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
  add(file, "Open", "Open JAM");
  add(file, "Save as ...", "Save JAM");
  file->addSeparator();
  add(file, "Exit", "Quit Quarvel");
  QMenu* edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
  add(edit, "Undo", nullptr);
  add(edit, "Redo", nullptr);
  edit->addSeparator();
  add(edit, "Import Canvas", "Import canvas from file");
  add(edit, "Export Canvas", "Export canvas to file");
  edit->addSeparator();
  add(edit, "Fix black transparency", nullptr);
  edit->addSeparator();
  add(edit, "Change Canvas Height", "Change the height of the canvas ");
  edit->addSeparator();
  add(edit, "Options", "Configure Quarvel");
  QMenu* help = window.menuBar()->addMenu(QStringLiteral("Help"));
  add(help, "About", "About Quarvel");

  // The tool bar's buttons, laid out as the editor's (16-pixel pictures, here left empty), with
  // their hints.
  QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
  tools->setMovable(false);
  tools->setIconSize(QSize(16, 16));
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const char* buttons[] = {"Open JAM file", "Save JAM file as ...", nullptr, "New a texture", "Delete a texture",
                           nullptr, "Import a texture from a file", "Export a texture to a file", nullptr,
                           "Fix black transparency", nullptr, "Zoom in", "Zoom out", "Reset zoom", nullptr,
                           "Toggle grid visibility"};
  for (const char* b : buttons) {
    if (!b) {
      tools->addSeparator();
      continue;
    }
    QAction* a = tools->addAction(QString::fromLatin1(b));
    a->setStatusTip(QString::fromLatin1(b));
  }

  auto* splitter = new QSplitter(Qt::Horizontal, &window);
  splitter->addWidget(new QTreeView(splitter));
  splitter->addWidget(new QWidget(splitter));
  splitter->setSizes({169, 454 - 169 - 3});
  window.setCentralWidget(splitter);

  for (const char* text : {"X:", "Y:", ""}) window.statusBar()->addWidget(new QLabel(QString::fromLatin1(text)));

  quarvel::StartupProbe::installIfAsked(window, [] { return false; }, false);
  window.show();
  return QApplication::exec();
}
