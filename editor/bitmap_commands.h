// The bitmap commands of the main window: the whole canvas or the selected texture out to a
// picture file (a Windows bitmap, or a PNG image) and back in. The file work is
// jam/bitmap_exchange.h's; here are the dialogs, the remembered bitmap folder, the error boxes of
// refused imports, and the commands the imports push on the document.
// A file that cannot be read or written ends a command through the default error handler.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "editor/command_context.h"

namespace quarvel {

class BitmapCommands : public DocumentCommands {
 public:
  using DocumentCommands::DocumentCommands;

  void exportCanvas();
  void importCanvas();
  void exportTexture();
  void importTexture();

 private:
  // The file chosen in a bitmap save dialog proposing the name (the system's bytes), or nothing
  // on Cancel or when the chosen name cannot be written (said in a box).
  std::optional<std::string> chooseFileToSave(const std::string& proposal);
  // The file chosen in a bitmap open dialog with preview, or nothing on Cancel.
  std::optional<std::string> chooseFileToOpen(const QString& title);
};

}  // namespace quarvel
