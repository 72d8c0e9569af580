/*
 * Host side of the texture drag and the finder. It hands them the document and its selection,
 * shows their previews, states and finds on the picture, the tree and the status bar, and turns
 * finished drags, nudges and free-space placements into commands pushed on the document. A move
 * either changes only the texture's header or also carries its pixels, taken from the canvas as it
 * is before the push. The document's change signals keep the drag and the finder in step with
 * edits made elsewhere.
 */
#include "editor/texture_arrangement.h"

#include <memory>

#include "document/document_commands.h"
#include "document/jam_document.h"
#include "document/texture_move_commands.h"
#include "editor/canvas_view.h"
#include "editor/document_views.h"
#include "editor/find_bar.h"
#include "editor/status_panels.h"
#include "editor/texture_tree.h"
#include "jam/texture_layout.h"

namespace quarvel {

TextureArrangement::TextureArrangement(JamDocument& document, ModalHost& host, Quarvel2Global& options,
                                       CommandContext& context, DocumentViews& views, CanvasView& picture,
                                       TextureTreeView& tree, FindBar& bar, StatusPanels& status, QObject* parent)
    : QObject(parent),
      DocumentCommands(document, host, options, context),
      views_(views),
      picture_(picture),
      tree_(tree),
      status_(status),
      drag_(picture, *this, this),
      finder_(bar, *this, this) {
  // A change from elsewhere during a drag ends it: its copy of the sheet is stale. (The press
  // that starts a drag may select a texture; that comes before the drag.)
  connect(&document_, &JamDocument::changesStarted, this, [this] {
    if (drag_.dragging()) drag_.cancel();
  });
  // After each batch of changes the finder refreshes, so its finds follow the changed document.
  connect(&document_, &JamDocument::changesFinished, this, [this] { finder_.refresh(); });
}

const THWJAM* TextureArrangement::dragDocument() const { return document_.jam(); }

int TextureArrangement::dragSelection() const { return document_.SelectedTexture(); }

void TextureArrangement::showDragPreview(const THWJAM* preview, int index) {
  // A null preview means the drag ended unchanged or was cancelled: the picture returns to the
  // document's own, with the marked texture in the overlay.
  if (preview)
    views_.drawPicture(*preview, index);
  else
    views_.drawOverlay(document_.markedTexture());
}

void TextureArrangement::showDragState(const QString& text) { status_.showHint(text); }

void TextureArrangement::finishDrag(int index, const THWJAM_HEADER& after, bool resized, bool carry) {
  const QString name = resized ? QStringLiteral("Resize texture") : QStringLiteral("Move texture");
  // Only a move by the whole texture can carry; a resize always changes just the header.
  if (carry) {
    moveWithPixels(name, index, after);
    return;
  }
  // The before header is read from the document before the push changes it, so undo can restore
  // it.
  document_.push(std::make_unique<HeaderCommand>(name, index, document_.jam()->Headers[index], after));
}

void TextureArrangement::nudgeTexture(int index, const THWJAM_HEADER& after) {
  auto command = std::make_unique<HeaderCommand>(QStringLiteral("Move texture"), index,
                                                 document_.jam()->Headers[index], after);
  // A run of presses on the same texture is one step.
  command->setMergeable(true);
  document_.push(std::move(command));
}

void TextureArrangement::moveWithPixels(const QString& name, int index, const THWJAM_HEADER& after) {
  const THWJAM& jam = *document_.jam();
  const THWJAM_HEADER& before = jam.Headers[index];
  const TextureRect to = textureRect(after);
  // The carried pixels are cut from the canvas before the move, from the old rectangle to the new
  // top-left corner.
  document_.push(std::make_unique<MoveWithPixelsCommand>(name, index, before, after,
                                                         carriedPixels(*jam.Canvas, textureRect(before), to.left, to.top)));
}

void TextureArrangement::placeInFreeSpace() {
  if (!selectionNamesTexture()) return;
  const int index = document_.SelectedTexture();
  const THWJAM_HEADER& header = document_.jam()->Headers[index];
  const TextureRect rect = textureRect(header);
  const QString which = QStringLiteral("texture %1 (%2 x %3)").arg(header.TextureID).arg(rect.width).arg(rect.height);
  // An empty result means no free place fits this texture.
  const auto place = firstFreePlace(*document_.jam(), index);
  if (!place) {
    context_.showNote(QStringLiteral("No free space fits ") + which + QStringLiteral("."));
    return;
  }
  // A place equal to the texture's own rectangle gives a note instead of a command that would
  // change nothing.
  if (*place == rect) {
    context_.showNote(QStringLiteral("The first free space for ") + which + QStringLiteral(" is where it lies."));
    return;
  }
  moveWithPixels(QStringLiteral("Place in free space"), index, withRect(header, *place));
}

void TextureArrangement::showFound(int index) {
  // Selection and tree change only for a different texture; scrolling and the flash happen on
  // every find, so a repeated find still shows the texture.
  if (index != document_.SelectedTexture()) {
    document_.select(index);
    tree_.showTexture(index);
  }
  const TextureRect r = textureRect(document_.jam()->Headers[index]);
  // The rectangle stays in canvas pixels; the picture converts it for its own scroll and scale.
  const QRect rect(r.left, r.top, r.width, r.height);
  picture_.scrollToShow(rect);
  picture_.flash(rect);
}

void TextureArrangement::filterTree(const std::vector<bool>* shown) { tree_.filterTextures(shown); }

}  // namespace quarvel
