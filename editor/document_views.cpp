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
  // Value nodes are made from the open document's headers when first needed.
  tree_.setHeaderSource([this](int texture) -> const THWJAM_HEADER* {
    const THWJAM* jam = document_.jam();
    return jam && texture >= 0 && texture < jam->TextureCount ? &jam->Headers[static_cast<std::size_t>(texture)]
                                                               : nullptr;
  });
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
  connect(&document_, &JamDocument::markedTextureChanged, this, changed);
  connect(&document_, &JamDocument::textureChanged, this, [this](int, std::optional<HeaderField> field) {
    // The flags are not drawn on the picture.
    if (field != HeaderField::Flags) pictureChanged_ = true;
  });
  connect(&document_, &JamDocument::changesFinished, this, [this] {
    if (std::exchange(pictureChanged_, false)) drawOverlay(document_.markedTexture());
  });
}

void DocumentViews::connectTree() {
  auto header = [this](int i) -> const THWJAM_HEADER& { return document_.jam()->Headers[static_cast<std::size_t>(i)]; };
  connect(&document_, &JamDocument::textureInserted, this, [this, header](int i) {
    tree_.insertTextureNodes(i, header(i));
    tree_.setTextureCount(document_.jam()->TextureCount);
  });
  connect(&document_, &JamDocument::textureRemoved, this, [this](int i) {
    tree_.removeTextureNodes(i);
    tree_.setTextureCount(document_.jam()->TextureCount);
  });
  connect(&document_, &JamDocument::textureChanged, this,
          [this, header](int i, std::optional<HeaderField> field, qint64 entered) {
            auto show = [&](HeaderField f, qint64 value) {
              tree_.setTextureNodeText(i, static_cast<int>(f), valueNodeText(FieldLabels[static_cast<int>(f)], value));
            };
            // A value entered by hand shows as entered, in its own node alone.
            if (field) {
              show(*field, entered);
              return;
            }
            for (const HeaderField f : {HeaderField::TextureID, HeaderField::Left, HeaderField::Top,
                                        HeaderField::Width, HeaderField::Height, HeaderField::Flags})
              show(f, fieldValue(header(i), f));
          });
  connect(&document_, &JamDocument::canvasHeightChanged, this,
          [this](int height) { tree_.setCanvasHeightText(valueNodeText(FieldLabels[6], height)); });
}

void DocumentViews::buildTree() { tree_.showDocument(rootText_(), *document_.jam()); }

void DocumentViews::drawOverlay(int selected) {
  if (!document_.jam()) return;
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
