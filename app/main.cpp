// Quarvel: an editor for hardware JAM texture sheets.
#include <QFile>
#include <QObject>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <QSocketNotifier>
#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "dialogs/widget_modal_host.h"
#include "app/startup.h"
#include "app/startup_probe.h"
#include "document/jam_document.h"
#include "editor/Quarvel2Main.h"
#include "ui/application.h"
#include "ui/editor_style.h"
#include "shell/shell_services.h"
#include "platform/utf8.h"
#include "shell/command_line.h"

namespace {

int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; the event loop does the rest.
  [[maybe_unused]] const auto written = ::write(terminationPipe[1], &byte, 1);
}

// SIGTERM (a logout, kill) and SIGINT (Ctrl+C in the terminal) close the main window as its close
// box does: unsaved changes are asked about, and the settings are written on the way out.
void closeOnTerminationSignals(QWidget* mainWindow) {
  if (::pipe(terminationPipe) != 0) return;
  auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, mainWindow);
  QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
    char byte;
    [[maybe_unused]] const auto got = ::read(terminationPipe[0], &byte, 1);
    mainWindow->close();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

// Qt's own message for a missing display is obscure; say what to do instead.
bool displayAvailable() {
#if defined(__linux__) || defined(__FreeBSD__)
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

// The program file's path as the system's bytes (Qt's would lose bytes that are not UTF-8).
std::string programFilePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && self.is_absolute()) return self.native();
  return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quarvel;
  // Answered without a window, so they work on a terminal without a display.
  const EditorCommandLine commandLine = parseEditorCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
  if (commandLine.action != EditorCommandLine::Action::Edit) {
    if (commandLine.action == EditorCommandLine::Action::ShowHelp)
      std::fputs(editorUsage().c_str(), stdout);
    else
      std::printf("quarvel %s\n", QUARVEL_VERSION);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "quarvel: write error: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  if (!displayAvailable()) {
    std::fprintf(stderr,
                 "quarvel: there is no display to show the editor on.\n"
                 "Run it on a desktop, or in a virtual display: xvfb-run -a %s [FILE]\n",
                 terminalText(argv[0]).c_str());
    return 1;
  }
  // Every argument is the editor's own: Qt gets the program name alone, so a file named like one
  // of Qt's options ("-reverse", "-style=x.jam") is opened instead of taken as an option.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QuarvelApplication app(qtArgc, qtArgv);
  // Before any window: the bars' extension buttons take their pictures from the style.
  QApplication::setStyle(new EditorStyle);
  QApplication::setApplicationName(QStringLiteral("Quarvel"));
  // Lets the desktop match the window to the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(QUARVEL_APP_ID));
  setApplicationTitle(QStringLiteral("Quarvel"));

  WidgetModalHost host;
  std::unique_ptr<ShellServices> shell;
  try {
    shell = ShellServices::forThisUser(programFilePath());
  } catch (const std::exception& e) {
    // Without a settings store the editor still edits; it only forgets its options.
    host.showError(QStringLiteral("Error: The settings store cannot be opened. ") + QString::fromUtf8(e.what()));
  }
  int status = 0;
  {
    // The file argument, kept as the system's bytes. It becomes a full path, so
    // the recently-used list and the folders work from anywhere.
    const std::string file = absoluteFileName(commandLine.file);
    const std::vector<std::string> arguments = file.empty() ? std::vector<std::string>{} : std::vector{file};
    Quarvel2App windows(host, arguments, shell.get());
    host.setParent(windows.FQuarvel2.get());
    QObject::connect(windows.FQuarvel2.get(), &TFQuarvel2::terminateRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    closeOnTerminationSignals(windows.FQuarvel2.get());
    StartupProbe::installIfAsked(*windows.FQuarvel2, [&windows] { return windows.FQuarvel2->document().JAMLoaded(); }, !file.empty());
    windows.FQuarvel2->show();
    status = QApplication::exec();
  }
  // The recently-used list stores itself after the main window's destruction step.
  try {
    if (shell) shell->storeRecentFiles();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quarvel: the recently-used files could not be stored: %s\n", terminalText(e.what()).c_str());
  }
  return status;
}
