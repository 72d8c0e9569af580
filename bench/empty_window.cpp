// A reference of the cold-start benchmark: an empty Qt main window of the editor's size (it
// loads no fonts, having no text), ended after its first paint by the same probe as the editor.
#include <QApplication>
#include <QMainWindow>

#include "app/startup_probe.h"

int main(int, char** argv) {
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QMainWindow window;
  window.resize(454, 500);
  quarvel::StartupProbe::installIfAsked(window, [] { return false; }, false);
  window.show();
  return QApplication::exec();
}
