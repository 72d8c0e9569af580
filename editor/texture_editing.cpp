#include "editor/texture_editing.h"

#include <QDialog>
#include <algorithm>
#include <stdexcept>

#include "dialogs/Quarvel2TextureProperties.h"
#include "editor/Quarvel2Global.h"
#include "editor/Quarvel2Main.h"
#include "editor/modal_host.h"
#include "editor/texture_tree.h"
#include "jam/black_fix.h"
#include "platform/integer_text.h"

namespace quarvel {

namespace {

constexpr int kCanvasHeightLabel = 6;

const char* labelOf(HeaderField field) { return FieldLabels[static_cast<int>(field)]; }

QString errorText(const std::string& message) { return QStringLiteral("Error: ") + QString::fromStdString(message); }

}  // namespace

bool selectionNamesTexture(TFQuarvel2& window, const Quarvel2Global& state) {
  const THWJAM& jam = *state.CurrentJAM;
  if (state.SelectedTexture >= 0 && state.SelectedTexture < jam.TextureCount) return true;
  window.setStatusText(2, jam.TextureCount <= 0 ? QStringLiteral("This JAM holds no textures.")
                                                : QStringLiteral("No texture is selected."));
  return false;
}

THWJAM& TextureEditing::document() { return *state_.CurrentJAM; }

bool TextureEditing::runPropertiesDialog() {
  TFTextureProperties* dialog = window_.propertiesDialog();
  if (!dialog) throw std::logic_error("The texture properties dialog is not there");
  return host_.execDialog(*dialog) == QDialog::Accepted;
}

void TextureEditing::addTexture() {
  if (!state_.CurrentJAM) return;
  THWJAM& jam = document();
  if (jam.TextureCount >= kMaxTextureCount) {
    host_.showError(QString::fromLatin1(kTextureTableFull));
    return;
  }
  state_.EditHeader = NewTextureTemplate;
  if (!runPropertiesDialog()) return;
  appendTexture(jam, state_.EditHeader);
  history_.record(std::make_unique<AddTextureStep>(jam.TextureCount - 1, state_.EditHeader));
  // The new texture is drawn as the selected one; SelectedTexture stays where it was.
  window_.DrawOverlay(jam.TextureCount - 1);
  window_.BuildTextureTree();
}

void TextureEditing::deleteTexture() {
  if (!state_.CurrentJAM) return;
  THWJAM& jam = document();
  if (jam.TextureCount == 1) {
    host_.showError(QStringLiteral("Error: You can't delete the last texture"));
    return;
  }
  if (!selectionNamesTexture(window_, state_)) return;
  const int index = state_.SelectedTexture;
  const QString question = QStringLiteral("Are you sure you want to delete texture ") +
                           QString::number(jam.Headers[static_cast<std::size_t>(index)].TextureID) +
                           QStringLiteral(" ?");
  if (host_.confirm(question, {MessageButton::Yes, MessageButton::No}) != MessageButton::Yes) return;
  history_.record(std::make_unique<DeleteTextureStep>(quarvel::deleteTexture(jam, index)));
  // SelectedTexture now names the texture that followed; after the last one, the new last.
  state_.SelectedTexture = std::min(index, jam.TextureCount - 1);
  window_.DrawOverlay(-1);
  window_.BuildTextureTree();
}

void TextureEditing::editProperties() {
  if (!state_.CurrentJAM || !selectionNamesTexture(window_, state_)) return;
  const int index = state_.SelectedTexture;
  THWJAM& jam = document();
  state_.EditHeader = jam.Headers[static_cast<std::size_t>(index)];
  if (!runPropertiesDialog()) return;
  const THWJAM_HEADER before = replaceHeader(jam, index, state_.EditHeader);
  history_.record(std::make_unique<HeaderStep>(QStringLiteral("Texture properties"), index, before, state_.EditHeader));
  window_.DrawOverlay(index);
  window_.BuildTextureTree();
}

void TextureEditing::editCanvasHeight(int nodeIndex) {
  if (!state_.CurrentJAM) return;
  THWJAM& jam = document();
  const int old = jam.CanvasHeight;
  const QString initial = QString::number(old);
  // Cancel gives back the initial text, which changes nothing.
  const QString answer =
      host_
          .inputQuery(QString::fromLatin1(FieldLabels[kCanvasHeightLabel]),
                      QStringLiteral("New value (max: %1) :").arg(kMaxCanvasHeight), initial)
          .value_or(initial);
  const auto value = textToInteger(answer.toStdString());
  if (!value) {
    host_.showError(errorText(notAnIntegerMessage(answer.toStdString())));
    return;
  }
  if (*value < 0 || *value > kMaxCanvasHeight) {
    host_.showError(QStringLiteral("Error: Canvas height must be between 0 and %1").arg(kMaxCanvasHeight));
    return;
  }
  if (*value == old) return;
  history_.record(std::make_unique<CanvasHeightStep>(resizeCanvas(jam, *value)));
  window_.DrawOverlay(state_.SelectedTexture);
  window_.JAMTreeNT->setNodeText(nodeIndex, valueNodeText(FieldLabels[kCanvasHeightLabel], *value));
}

void TextureEditing::editFromTree() {
  if (!state_.JAMLoaded || !state_.CurrentJAM) return;
  TextureTreeView& tree = *window_.JAMTreeNT;
  QTreeWidgetItem* node = tree.selectedNode();
  if (!node) return;
  const int level = TextureTreeView::level(node);
  if (TextureTreeView::tag(node) == 1) {
    if (level == 1)
      editCanvasHeight(tree.absoluteIndex(node));
    else if (level == 2)
      editTreeValue(HeaderField::TextureID);
    else if (level == 3)  // Left, Top, Width, Height: children 0 to 3 of their texture
      editTreeValue(
          static_cast<HeaderField>(static_cast<int>(HeaderField::Left) + TextureTreeView::indexAmongSiblings(node)));
  } else if (level == 3) {
    if (state_.DirectlyEditJAMFlags)
      editTreeValue(HeaderField::Flags);
    else
      window_.JAMImage32DblClick();
  }
}

std::optional<std::uint16_t> TextureEditing::askValue(const char* caption, std::int64_t current) {
  const auto answer = host_.inputQuery(QString::fromLatin1(caption), QStringLiteral("New value: "),
                                       QString::number(current));
  if (!answer) return std::nullopt;
  const auto value = textToInteger(answer->toStdString());
  if (!value) return std::nullopt;  // ignored without a message
  return static_cast<std::uint16_t>(*value);
}

void TextureEditing::editTreeValue(HeaderField field) {
  if (!selectionNamesTexture(window_, state_)) return;
  const int index = state_.SelectedTexture;
  THWJAM& jam = document();
  const THWJAM_HEADER before = jam.Headers[static_cast<std::size_t>(index)];
  // A position that cannot be shown cannot be edited: the default error handler says so.
  if (field == HeaderField::Left || field == HeaderField::Top) checkPositionEditable(before);
  if (const auto value = askValue(labelOf(field), fieldValue(before, field))) {
    if (field == HeaderField::TextureID && *value > kHighestTextureID) {
      host_.showError(QStringLiteral("Error: The texture ID must be under 1791"));
    } else {
      const THWJAM_HEADER after = withField(before, field, *value);
      replaceHeader(jam, index, after);
      const QString name = QStringLiteral("Edit ") + QString::fromLatin1(labelOf(field));
      history_.record(std::make_unique<HeaderStep>(name, index, before, after));
      // Only this node changes: after a left above 255 the Top node keeps its old text.
      window_.JAMTreeNT->setTextureNodeText(index, static_cast<int>(field), valueNodeText(labelOf(field), *value));
    }
  }
  // The flags are not drawn on the canvas.
  if (field != HeaderField::Flags) window_.DrawOverlay(state_.SelectedTexture);
}

void TextureEditing::fixBlackTransparency() {
  if (!state_.CurrentJAM || !state_.CurrentJAM->Canvas) return;
  std::vector<std::int32_t> fixed = quarvel::fixBlackTransparency(*state_.CurrentJAM->Canvas);
  if (fixed.empty()) return;
  const std::size_t count = fixed.size();
  history_.record(std::make_unique<BlackFixStep>(std::move(fixed)));
  window_.DrawOverlay(0);  // also copies the canvas into the view
  window_.setStatusText(2, QStringLiteral("%1 pixels 'fixed'.").arg(count));
}

void TextureEditing::showReplayedStep(const StepEffect& effect) {
  const THWJAM& jam = document();
  state_.SelectedTexture = jam.TextureCount > 0 ? std::clamp(state_.SelectedTexture, 0, jam.TextureCount - 1) : 0;
  TextureTreeView& tree = *window_.JAMTreeNT;
  // One texture's nodes come or go, rather than a rebuild of the whole tree.
  if (effect.textureRemoved >= 0) tree.removeTextureNodes(effect.textureRemoved);
  if (effect.textureAdded >= 0 && effect.textureAdded < jam.TextureCount)
    tree.insertTextureNodes(effect.textureAdded, jam.Headers[static_cast<std::size_t>(effect.textureAdded)]);
  if (effect.textureRemoved >= 0 || effect.textureAdded >= 0) tree.setTextureCount(jam.TextureCount);
  if (effect.texture >= 0 && effect.texture < jam.TextureCount) {
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(effect.texture)];
    for (const HeaderField f : {HeaderField::TextureID, HeaderField::Left, HeaderField::Top, HeaderField::Width,
                                HeaderField::Height, HeaderField::Flags})
      tree.setTextureNodeText(effect.texture, static_cast<int>(f), valueNodeText(labelOf(f), fieldValue(h, f)));
  }
  if (effect.canvasHeight)
    tree.setCanvasHeightText(valueNodeText(FieldLabels[kCanvasHeightLabel], jam.CanvasHeight));
  window_.DrawOverlay(state_.SelectedTexture);
}

}  // namespace quarvel
