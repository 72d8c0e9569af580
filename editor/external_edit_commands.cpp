/*
 * Runs Edit texture externally and brings each external save back into the document.
 * editExternally checks the selection and refuses textures off the canvas. It then asks the edits
 * object to write the texture to a file and open it in the configured program. That object's
 * fileSaved signal calls reimport, which loads the file onto the texture as one undoable pixels
 * command. The constructor ties the document's insert, remove and reset signals to the edits so
 * that their texture indexes stay in step.
 */
#include "editor/external_edit_commands.h"

#include <QFileInfo>
#include <memory>
#include <utility>

#include "document/document_commands.h"
#include "document/jam_document.h"
#include "editor/Quarvel2Global.h"
#include "jam/bitmap_exchange.h"
#include "ui/error_handler.h"
#include "ui/file_name_text.h"
#include "ui/modal_host.h"

namespace quarvel {

namespace {

// For example, index 3 with ID 42 gives "Texture 3 (ID 42)".
QString textureName(int index, const THWJAM_HEADER& texture) {
  return QStringLiteral("Texture %1 (ID %2)").arg(index).arg(texture.TextureID);
}

}  // namespace

ExternalEditCommands::ExternalEditCommands(JamDocument& document, ModalHost& host, Quarvel2Global& options,
                                           CommandContext& context)
    : DocumentCommands(document, host, options, context), edits_(desktop_) {
  // Without these links, a watch would keep an index that names another texture after an insert or
  // delete.
  connect(&document, &JamDocument::textureInserted, &edits_, &ExternalEdits::textureInserted);
  connect(&document, &JamDocument::textureRemoved, &edits_, &ExternalEdits::textureRemoved);
  connect(&document, &JamDocument::documentReset, &edits_, &ExternalEdits::endAll);
  connect(&edits_, &ExternalEdits::fileSaved, this, &ExternalEditCommands::reimport);
}

void ExternalEditCommands::editExternally() {
  if (!document_.jam() || !selectionNamesTexture()) return;
  const THWJAM& jam = *document_.jam();
  const int index = document_.SelectedTexture();
  const THWJAM_HEADER texture = jam.Headers[static_cast<std::size_t>(index)];
  // Nothing painted there could come back, as with Import texture.
  if (textureOffCanvas(jam, texture)) {
    host_.showInformation(QString::fromLatin1(kTextureOffCanvas));
    return;
  }
  // ID 42 at 64 by 32 gives "42_64x32"; the edits add ".png", and a number when that file exists.
  const QString name = QStringLiteral("%1_%2x%3").arg(texture.TextureID).arg(texture.Width).arg(texture.Height);
  // The writer captures jam and texture by reference, which holds because start calls it before
  // returning.
  const auto failure = edits_.start(
      index, name, [&](const std::string& path) { exportTexture(jam, texture, path); },
      options_.ExternalImageEditor);
  if (failure) {
    host_.showError(QStringLiteral("Error: %1 cannot be edited in the picture program: %2")
                        .arg(textureName(index, texture), *failure));
    return;
  }
  // start succeeded, so the watch exists and fileOf names its file.
  context_.showNote(QStringLiteral("%1 is open in the picture program as %2; each save there is imported.")
                        .arg(textureName(index, texture), QFileInfo(edits_.fileOf(index)).fileName()));
}

void ExternalEditCommands::reimport(int index, const QString& file) {
  const THWJAM* jam = document_.jam();
  // The index comes from a watch; one out of the table's range is dropped silently.
  if (!jam || index < 0 || index >= static_cast<int>(jam->Headers.size())) return;
  const THWJAM_HEADER texture = jam->Headers[static_cast<std::size_t>(index)];
  if (textureOffCanvas(*jam, texture)) {
    host_.showInformation(QString::fromLatin1(kTextureOffCanvas));
    return;
  }
  CanvasPatch patch;
  try {
    patch = loadTextureImport(*jam, texture, toPath(file),
                              options_.DitherPictures ? ColorReduction::Dither : ColorReduction::Plain);
  } catch (const ImportRefused& refused) {
    // The watch goes on: the next save may fit.
    host_.showError(QString::fromStdString(refused.what()));
    return;
  } catch (...) {
    // Only ImportRefused is shown as a plain message; anything else goes to the general handler.
    handleUncaughtError(std::current_exception());
    return;
  }
  // Each save becomes one undoable step on the texture as it now is.
  document_.push(std::make_unique<PixelsCommand>(QStringLiteral("Edit texture externally"), std::move(patch)));
  context_.showNote(QStringLiteral("%1 was imported again from %2.").arg(textureName(index, texture), QFileInfo(file).fileName()));
}

}  // namespace quarvel
