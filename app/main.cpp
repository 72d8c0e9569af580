// Quarvel: an editor for hardware JAM texture sheets.
#include <QObject>

#include "app/startup.h"
#include "editor/Quarvel2Main.h"
#include "editor/application.h"
#include "editor/shell_services.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
  using namespace quarvel;
  QuarvelApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quarvel"));
  setApplicationTitle(QStringLiteral("Quarvel"));

  WidgetModalHost host;
  const auto shell = ShellServices::forThisUser(QApplication::applicationFilePath().toStdString());
  int status = 0;
  {
    // Qt has taken its own options out of argv; the first remaining argument is the file.
    const std::string file = fileToOpen(argc, argv);
    const QStringList arguments = file.empty() ? QStringList() : QStringList{QString::fromLocal8Bit(file.c_str())};
    Quarvel2App windows(host, arguments, shell.get());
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
