// The reference of the cold-start benchmark: an empty Qt main window of the editor's size,
// ended after its first paint by the same probe as the editor.
#include <QApplication>
#include <QMainWindow>

#include "app/startup_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(454, 500);
  quarvel::StartupProbe::installIfAsked(window, [] { return false; }, false);
  window.show();
  return QApplication::exec();
}
