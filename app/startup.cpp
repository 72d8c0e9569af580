/*
 * Supplies the application object, which hands any exception escaping an event handler to
 * handleUncaughtError, and the owner of the editor's windows. Quarvel2App makes the main window at
 * once and gives it three makers that create the About, texture-properties and options dialogs on
 * demand, each storing the dialog here and in the main window's matching pointer. Destruction
 * clears those pointers, frees the dialogs, then the main window.
 */
#include "app/startup.h"

#include "dialogs/Quarvel2About.h"
#include "dialogs/Quarvel2Options.h"
#include "dialogs/Quarvel2TextureProperties.h"
#include "editor/Quarvel2Main.h"
#include "ui/error_handler.h"

namespace quarvel {

QuarvelApplication::QuarvelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Every event passes through here, so an exception from any handler stops at this frame; false
// reports the event as not handled.
bool QuarvelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleUncaughtError(std::current_exception());
    return false;
  }
}

// host is captured by reference in two makers, so it must outlive this object; shell is copied as
// a pointer and may be null.
Quarvel2App::Quarvel2App(ModalHost& host, const std::vector<std::string>& arguments, ShellServices* shell) {
  FQuarvel2 = std::make_unique<TFQuarvel2>(state, host, arguments, shell);
  // Start-up needs none of the dialogs: each is made when it is first used.
  FQuarvel2->setDialogMakers({[this] {
                                FQuarvel2About = std::make_unique<TFQuarvel2About>(FQuarvel2.get());
                                FQuarvel2->FQuarvel2About = FQuarvel2About.get();
                              },
                              [this, &host] {
                                FTextureProperties = std::make_unique<TFTextureProperties>(host, FQuarvel2.get());
                                FQuarvel2->FTextureProperties = FTextureProperties.get();
                              },
                              [this, &host, shell] {
                                FOptions = std::make_unique<TFOptions>(state, host, shell, FQuarvel2.get());
                                FQuarvel2->FOptions = FOptions.get();
                              }});
}

// Clearing the main window's pointers before the dialogs are freed means it never holds a pointer
// to a freed dialog, and the dialogs, made with the main window as argument, go before it.
Quarvel2App::~Quarvel2App() {
  // The dialogs go first; the main window's destruction step then closes the document and
  // writes the settings.
  FQuarvel2->FOptions = nullptr;
  FQuarvel2->FQuarvel2About = nullptr;
  FQuarvel2->FTextureProperties = nullptr;
  FOptions.reset();
  FTextureProperties.reset();
  FQuarvel2About.reset();
  FQuarvel2.reset();
}

}  // namespace quarvel
