/*
 * Each editing action first checks that a document is open, asks the user through the host or the
 * context for what it needs, checks the answer, and then pushes exactly one command on the
 * document, or none at all when the user cancels or the input is refused. The properties dialog,
 * the input boxes and the confirmations all go through host_, while notes go through context_.
 * Packing works on a copy of the sheet and hands the result to a single command, so undo takes
 * back the packing and any canvas shrink together.
 */
#include "editor/texture_editing.h"

#include <QDialog>
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "dialogs/Quarvel2TextureProperties.h"
#include "document/document_commands.h"
#include "editor/Quarvel2Global.h"
#include "ui/modal_host.h"
#include "jam/black_fix.h"
#include "jam/texture_geometry.h"
#include "jam/texture_repack.h"
#include "ui/file_name_text.h"
#include "platform/integer_text.h"

namespace quarvel {

namespace {

// The index of "Canvas height" in FieldLabels.
constexpr int kCanvasHeightLabel = 6;

// FieldLabels lists the header fields in HeaderField's order, so the enum's value is the index.
const char* labelOf(HeaderField field) { return FieldLabels[static_cast<int>(field)]; }

QString errorText(const std::string& message) { return QStringLiteral("Error: ") + QString::fromStdString(message); }

}  // namespace

// This dereferences the sheet, so callers must have checked that a document is open. The note
// tells an empty table apart from a missing selection.
bool DocumentCommands::selectionNamesTexture() {
  const THWJAM& jam = *document_.jam();
  const int selected = document_.SelectedTexture();
  if (selected >= 0 && selected < jam.TextureCount) return true;
  context_.showNote(jam.TextureCount <= 0 ? QStringLiteral("This JAM holds no textures.")
                                          : QStringLiteral("No texture is selected."));
  return false;
}

std::optional<THWJAM_HEADER> TextureEditing::runPropertiesDialog(const THWJAM_HEADER& header) {
  TFTextureProperties* dialog = context_.propertiesDialog();
  // A missing dialog is a programming error, not a user error, so it throws instead of showing a
  // message.
  if (!dialog) throw std::logic_error("The texture properties dialog is not there");
  // Top and height are held to the same limit as a drag on the picture.
  dialog->setHeader(header, verticalLimit(*document_.jam()));
  // Any result other than Accepted, including closing the window, counts as Cancel.
  if (host_.execDialog(*dialog) != QDialog::Accepted) return std::nullopt;
  return dialog->EditHeader;
}

void TextureEditing::addTexture() {
  if (!document_.jam()) return;
  // The full table is refused before the dialog opens, so the user does not fill in a dialog for
  // nothing.
  if (document_.jam()->TextureCount >= kMaxTextureCount) {
    host_.showError(QString::fromLatin1(kTextureTableFull));
    return;
  }
  const auto header = runPropertiesDialog(NewTextureTemplate);
  if (!header) return;
  document_.push(std::make_unique<AddTextureCommand>(*header));
}

void TextureEditing::deleteTexture() {
  const THWJAM* jam = document_.jam();
  if (!jam) return;
  // This check comes before the selection check, so a sheet with one texture gets this message
  // even when nothing is selected.
  if (jam->TextureCount == 1) {
    host_.showError(QStringLiteral("Error: You can't delete the last texture"));
    return;
  }
  if (!selectionNamesTexture()) return;
  const int index = document_.SelectedTexture();
  const QString question = QStringLiteral("Are you sure you want to delete texture ") +
                           QString::number(jam->Headers[static_cast<std::size_t>(index)].TextureID) +
                           QStringLiteral(" ?");
  // Only Yes deletes; No, or closing the box, keeps the texture.
  if (host_.confirm(question, {MessageButton::Yes, MessageButton::No}) != MessageButton::Yes) return;
  // The selection then names the texture that followed; after the last one, the new last.
  document_.push(std::make_unique<DeleteTextureCommand>(index));
}

void TextureEditing::editProperties() {
  if (!document_.jam() || !selectionNamesTexture()) return;
  const int index = document_.SelectedTexture();
  const THWJAM_HEADER before = document_.jam()->Headers[static_cast<std::size_t>(index)];
  const auto after = runPropertiesDialog(before);
  if (!after) return;
  document_.push(std::make_unique<HeaderCommand>(QStringLiteral("Texture properties"), index, before, *after));
}

void TextureEditing::editCanvasHeight() {
  if (!document_.jam()) return;
  const int old = document_.jam()->CanvasHeight;
  const QString initial = QString::number(old);
  // Cancel gives back the initial text, which changes nothing.
  const QString answer =
      host_
          .inputQuery(QString::fromLatin1(FieldLabels[kCanvasHeightLabel]),
                      QStringLiteral("New value (max: %1) :").arg(kMaxCanvasHeight), initial)
          .value_or(initial);
  // The text is parsed first, then range-checked. For example, "abc" fails here, and "-5" parses
  // but is refused below.
  const auto value = textToInteger(answer.toStdString());
  if (!value) {
    host_.showError(errorText(notAnIntegerMessage(answer.toStdString())));
    return;
  }
  if (*value < 0 || *value > kMaxCanvasHeight) {
    host_.showError(QStringLiteral("Error: Canvas height must be between 0 and %1").arg(kMaxCanvasHeight));
    return;
  }
  // An unchanged height pushes nothing, so no empty undo step appears.
  if (*value == old) return;
  document_.push(std::make_unique<CanvasHeightCommand>(*value));
}

void TextureEditing::editFromTree(const TreeTarget& target) {
  if (!document_.jam()) return;
  switch (target.kind) {
    case TreeTarget::Kind::None:
      return;
    case TreeTarget::Kind::CanvasHeight:
      editCanvasHeight();
      return;
    case TreeTarget::Kind::Value:
      editTreeValue(target.field);
      return;
    case TreeTarget::Kind::Flags:
      // The option decides how JAM flags are edited: as a raw number in an input box, or through
      // the full properties dialog.
      if (options_.DirectlyEditJAMFlags)
        editTreeValue(HeaderField::Flags);
      else
        editProperties();
      return;
  }
}

std::optional<std::uint16_t> TextureEditing::askValue(const char* caption, std::int64_t current) {
  const auto answer = host_.inputQuery(QString::fromLatin1(caption), QStringLiteral("New value: "),
                                       QString::number(current));
  if (!answer) return std::nullopt;
  // Cancel and a non-integer text both come back as nothing, so the caller cannot tell them apart.
  const auto value = textToInteger(answer->toStdString());
  if (!value) return std::nullopt;  // ignored without a message
  return static_cast<std::uint16_t>(*value);
}

void TextureEditing::editTreeValue(HeaderField field) {
  if (!selectionNamesTexture()) return;
  const int index = document_.SelectedTexture();
  const THWJAM_HEADER before = document_.jam()->Headers[static_cast<std::size_t>(index)];
  // A position that cannot be shown cannot be edited: the default error handler says so.
  if (field == HeaderField::Left || field == HeaderField::Top) checkPositionEditable(before);
  const auto value = askValue(labelOf(field), fieldValue(before, field));
  if (!value) return;
  // The ID limit is checked here because askValue only parses the number and applies no limits of
  // its own.
  if (field == HeaderField::TextureID && *value > kHighestTextureID) {
    host_.showError(QStringLiteral("Error: The texture ID must be under 1791"));
    return;
  }
  const QString name = QStringLiteral("Edit ") + QString::fromLatin1(labelOf(field));
  // The command gets the field and the value as typed, besides the before and after headers.
  document_.push(std::make_unique<HeaderCommand>(name, index, before, withField(before, field, *value), field, *value));
}

void TextureEditing::fixBlackTransparency() {
  if (!document_.jam() || !document_.jam()->Canvas) return;
  BlackFixChanges black = findBlackFixChanges(*document_.jam()->Canvas);
  if (black.empty()) return;
  // The count is taken now because black is moved into the command on the next line.
  const std::size_t count = black.size();
  document_.push(std::make_unique<BlackFixCommand>(std::move(black)));
  context_.showNote(QStringLiteral("%1 pixels 'fixed'.").arg(count));
}

namespace {

// The rows down to the lowest texture's bottom on the canvas.
int rowsInUse(const THWJAM& jam) {
  // A sheet whose textures all have a zero size gives 0.
  int rows = 0;
  for (const THWJAM_HEADER& h : jam.Headers) {
    // Textures with no area take up no rows.
    if (h.Width == 0 || h.Height == 0) continue;
    // The bottom is clamped to the canvas. For example, top 250 plus height 16 on a 256-row canvas
    // counts as 256, and a bottom above row 0 counts as 0.
    rows = std::max(rows, std::clamp(h.top() + h.Height, 0, static_cast<int>(jam.CanvasHeight)));
  }
  return rows;
}

class SilentReporter : public ErrorReporter {
 public:
  void showError(const std::string&) override {}
};

}  // namespace

void TextureEditing::packTextures() {
  const THWJAM* jam = document_.jam();
  if (!jam) return;
  if (jam->TextureCount <= 0) {
    context_.showNote(QStringLiteral("This JAM holds no textures."));
    return;
  }
  // Packed on a copy: the document changes only through the step pushed below.
  SilentReporter reporter;
  THWJAM scratch(reporter);
  scratch.CanvasHeight = jam->CanvasHeight;
  scratch.TextureCount = jam->TextureCount;
  scratch.Headers = jam->Headers;
  // The canvas is copied too, so that repacking its pixels leaves the document's bitmap untouched.
  scratch.Canvas = std::make_unique<Bitmap>(*jam->Canvas);
  TextureRepack repack;
  try {
    repack = repackTextures(scratch);
  } catch (const PackError& refused) {
    host_.showError(QStringLiteral("Error: ") + displayText(refused.what()));
    return;
  }
  // This is measured on the document as it stands, before the push changes it.
  const int before = rowsInUse(*jam);
  const int used = repack.rowsUsed;
  std::optional<int> height;
  // Shrinking is offered only when the packed rows are fewer than the canvas height and not zero.
  // No packs the textures but keeps the height, and Cancel drops the packing entirely.
  if (used > 0 && used < jam->CanvasHeight) {
    const auto answer = host_.confirm(
        QStringLiteral("The packed textures take %1 of the canvas's %2 rows. Shrink the canvas to %1 rows?")
            .arg(used)
            .arg(jam->CanvasHeight),
        {MessageButton::Yes, MessageButton::No, MessageButton::Cancel});
    if (answer == MessageButton::Cancel) return;
    if (answer == MessageButton::Yes) height = used;
  }
  document_.push(std::make_unique<PackTexturesCommand>(std::move(repack), height));
  // For example, 200 rows before and 150 after reads "150 rows: 50 rows freed". Packing can also
  // need more rows than before, which the second text reports.
  QString note = before >= used ? QStringLiteral("Textures packed into %1 rows: %2 rows freed.").arg(used).arg(before - used)
                                : QStringLiteral("Textures packed into %1 rows: %2 rows more than before.").arg(used).arg(used - before);
  if (height) note += QStringLiteral(" The canvas is %1 rows high now.").arg(*height);
  context_.showNote(note);
}

}  // namespace quarvel
