// The references of the cold-start benchmark: an empty Qt main window of the editor's size, and
// with --text the same window showing one line of text (which makes Qt load its fonts, as any
// window with a menu does); each ended after its first paint by the same probe as the editor.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstring>

#include "app/startup_probe.h"

int main(int argc, char** argv) {
  const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QMainWindow window;
  window.resize(454, 500);
  if (withText) window.setCentralWidget(new QLabel(QStringLiteral("Quarvel2000"), &window));
  quarvel::StartupProbe::installIfAsked(window, [] { return false; }, false);
  window.show();
  return QApplication::exec();
}
