// Start-up of the editor: the application object and the four windows, created in order.
#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "editor/Quarvel2Global.h"
#include "ui/modal_host.h"

namespace quarvel {

class ShellServices;
class TFQuarvel2;
class TFQuarvel2About;
class TFTextureProperties;
class TFOptions;

// Errors that escape an event handler are shown by the default error handler instead of
// ending the program.
class QuarvelApplication : public QApplication {
 public:
  QuarvelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The editor's windows and the state they share, for one run. The main window is made here; each
// of the three dialogs when it is first used.
class Quarvel2App {
 public:
  // arguments: the command line without the program name, as the system's bytes. shell may be
  // null.
  Quarvel2App(ModalHost& host, const std::vector<std::string>& arguments, ShellServices* shell);
  ~Quarvel2App();

  Quarvel2Global state;
  std::unique_ptr<TFQuarvel2> FQuarvel2;
  std::unique_ptr<TFQuarvel2About> FQuarvel2About;
  std::unique_ptr<TFTextureProperties> FTextureProperties;
  std::unique_ptr<TFOptions> FOptions;
};

}  // namespace quarvel
