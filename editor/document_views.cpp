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
    if (document_.JAMLoaded()) {
      buildTree();
    } else {
      tree_.clear();
      clearPicture();
    }
    pictureChanged_ = document_.JAMLoaded();
  });
  connectTree();
  auto changed = [this] { pictureChanged_ = true; };
  connect(&document_, &JamDocument::textureInserted, this, changed);
  connect(&document_, &JamDocument::textureRemoved, this, changed);
  connect(&document_, &JamDocument::canvasHeightChanged, this, changed);
  connect(&document_, &JamDocument::canvasPixelsChanged, this, changed);
  connect(&document_, &JamDocument::markedTextureChanged, this, [this] { markMoved_ = true; });
  connect(&document_, &JamDocument::textureChanged, this, [this](int, std::optional<HeaderField> field) {
    // The flags are not drawn on the picture.
    if (field != HeaderField::Flags) pictureChanged_ = true;
  });
  connect(&document_, &JamDocument::changesFinished, this, [this] {
    const bool moved = std::exchange(markMoved_, false);
    if (std::exchange(pictureChanged_, false))
      drawOverlay(document_.markedTexture());
    else if (moved)
      redrawMark(document_.markedTexture());
  });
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

void DocumentViews::redrawMark(int marked) {
  if (!document_.jam() || picture_.bitmap().isNull()) return;
  for (const QRect& area :
       overlay_.renderSelectionChange(*document_.jam(), settings_(), shownMarked_, marked, picture_.bitmap()))
    picture_.bitmapChanged(area);
  shownMarked_ = marked;
}

void DocumentViews::drawOverlay(int selected) {
  if (!document_.jam()) return;
  shownMarked_ = selected;
  overlay_.render(*document_.jam(), settings_(), selected, picture_.bitmap());
  picture_.bitmapChanged();
}

void DocumentViews::redrawWithSelection() {
  const int selected = document_.SelectedTexture();
  if (document_.markedTexture() != selected)
    document_.setMarkedTexture(selected);
  else
    drawOverlay(selected);
}

void DocumentViews::clearPicture() {
  QImage& bitmap = picture_.bitmap();
  if (!bitmap.isNull()) bitmap.fill(colorToPixel(clAppWorkSpace));
  picture_.bitmapChanged();
}

}  // namespace quarvel
