// Quarvel: an editor for hardware JAM texture sheets.
#include <QObject>

#include "app/startup.h"
#include "editor/Quarvel2Main.h"
#include "editor/application.h"
#include "editor/shell_services.h"

int main(int argc, char** argv) {
  using namespace quarvel;
  QuarvelApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvel"));
  setApplicationTitle(QStringLiteral("Quarvel"));

  WidgetModalHost host;
  const auto shell = ShellServices::forThisUser(QApplication::applicationFilePath().toStdString());
  int status = 0;
  {
    Quarvel2App windows(host, QApplication::arguments().mid(1), shell.get());
    host.setParent(windows.FQuarvel2.get());
    QObject::connect(windows.FQuarvel2.get(), &TFQuarvel2::terminateRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    windows.FQuarvel2->show();
    status = QApplication::exec();
  }
  // The recently-used list stores itself after the main window's destruction step.
  shell->storeRecentFiles();
  return status;
}
