// Edit texture externally: the selected texture goes out to the user's paint program as a PNG
// file (editor/external_edits.h), and every save there comes back in as one step of the
// history, by the rules and with the messages of Import texture. The watches follow the
// document: a deleted texture's ends, and another document (or none) ends them all.
#pragma once

#include <QObject>
#include <QString>

#include "editor/command_context.h"
#include "editor/external_edits.h"
#include "editor/external_launcher.h"

namespace quarvel {

class ExternalEditCommands : public QObject, public DocumentCommands {
  Q_OBJECT
 public:
  ExternalEditCommands(JamDocument& document, ModalHost& host, Quarvel2Global& options, CommandContext& context);

  // Puts the selected texture out for editing.
  void editExternally();

  ExternalEdits& edits() { return edits_; }

 private:
  // A save of texture's file: imported onto the texture as it is now.
  void reimport(int texture, const QString& file);

  ExternalLauncher desktop_;  // the running program's; tests give the edits another
  ExternalEdits edits_;
};

}  // namespace quarvel
