/*
 * Ties the document's signals to the texture tree and the picture. The tree is updated node by
 * node as each signal arrives, while the picture signals only raise pictureChanged_. At
 * changesFinished the overlay renderer then draws once into the canvas view's bitmap, with the
 * marked texture as the selection. A reset rebuilds both views or empties them.
 */
#include "editor/document_views.h"

#include <utility>

#include "document/jam_document.h"
#include "editor/canvas_view.h"
#include "editor/texture_tree.h"
#include "ui/system_colors.h"

namespace quarvel {

DocumentViews::DocumentViews(JamDocument& document, TextureTreeView& tree, CanvasView& picture,
                             OverlayRenderer& overlay, std::function<OverlaySettings()> settings,
                             std::function<QString()> rootText, QObject* parent)
    : QObject(parent),
      document_(document),
      tree_(tree),
      picture_(picture),
      overlay_(overlay),
      settings_(std::move(settings)),
      rootText_(std::move(rootText)) {
  connect(&document_, &JamDocument::documentReset, this, [this] {
    // With a document loaded the tree is rebuilt and the picture waits for the end of the batch;
    // without one, the tree and the picture are emptied at once.
    if (document_.JAMLoaded()) {
      buildTree();
    } else {
      tree_.clear();
      clearPicture();
    }
    // A loaded document must be drawn at the next changesFinished, and an empty one must not.
    pictureChanged_ = document_.JAMLoaded();
  });
  connectTree();
  auto changed = [this] { pictureChanged_ = true; };
  connect(&document_, &JamDocument::textureInserted, this, changed);
  connect(&document_, &JamDocument::textureRemoved, this, changed);
  connect(&document_, &JamDocument::canvasHeightChanged, this, changed);
  connect(&document_, &JamDocument::canvasPixelsChanged, this, changed);
  connect(&document_, &JamDocument::markedTextureChanged, this, changed);
  // A whole-header change (no field) also compares unequal to Flags, so it marks the picture too.
  connect(&document_, &JamDocument::textureChanged, this, [this](int, std::optional<HeaderField> field) {
    // The flags are not drawn on the picture.
    if (field != HeaderField::Flags) pictureChanged_ = true;
  });
  connect(&document_, &JamDocument::changesFinished, this, [this] {
    // std::exchange clears the flag before drawing, so a batch draws at most once.
    if (std::exchange(pictureChanged_, false)) drawOverlay(document_.markedTexture());
  });
  // On a screen of another device pixel ratio the picture is drawn again for it, after the paint
  // that found out.
  connect(
      &picture_, &CanvasView::deviceRatioChanged, this, [this] { drawOverlay(document_.markedTexture()); },
      Qt::QueuedConnection);
}

void DocumentViews::connectTree() {
  // Only the rows a change touches are told; the tree reads the texts from the document.
  connect(&document_, &JamDocument::textureInserted, this, [this](int i) { tree_.insertTextureNodes(i); });
  connect(&document_, &JamDocument::textureRemoved, this, [this](int i) { tree_.removeTextureNodes(i); });
  connect(&document_, &JamDocument::textureChanged, this,
          [this](int i, std::optional<HeaderField> field, qint64 entered) {
            // A value entered by hand shows as entered, in its own node alone.
            if (field)
              tree_.showEnteredValue(i, *field, entered);
            else
              tree_.showTextureAnew(i);
          });
  connect(&document_, &JamDocument::canvasHeightChanged, this, [this](int height) { tree_.setCanvasHeight(height); });
}

void DocumentViews::buildTree() { tree_.showDocument(rootText_(), *document_.jam()); }

void DocumentViews::drawOverlay(int selected) {
  // With no document open the picture keeps what clearPicture left.
  if (!document_.jam()) return;
  drawPicture(*document_.jam(), selected);
}

void DocumentViews::drawPicture(const THWJAM& jam, int selected) {
  // The whole bitmap is drawn for the present options and the screen's ratio; bitmapChanged then
  // sets the scroll range and repaints, and the overlap count goes out with pictureDrawn.
  overlay_.render(jam, settings_(), selected, picture_.bitmap(), picture_.deviceRatio());
  picture_.bitmapChanged();
  emit pictureDrawn(overlay_.overlapCount());
}

void DocumentViews::redrawWithSelection() {
  const int selected = document_.SelectedTexture();
  // Setting a different marked texture raises markedTextureChanged, which marks the picture for
  // the batch's redraw; when it already matches, the picture is drawn here directly.
  if (document_.markedTexture() != selected)
    document_.setMarkedTexture(selected);
  else
    drawOverlay(selected);
}

void DocumentViews::clearPicture() {
  QImage& bitmap = picture_.bitmap();
  // A null bitmap, never drawn, stays null; bitmapChanged runs either way, so the view repaints.
  if (!bitmap.isNull()) bitmap.fill(colorToPixel(clAppWorkSpace));
  picture_.bitmapChanged();
}

}  // namespace quarvel
