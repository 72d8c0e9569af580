// Arranging textures on the picture: dragging and nudging them (editor/texture_drag.h), placing
// one in free space, and finding them with the find bar (editor/texture_finder.h). The changes
// are commands pushed on the document, like every edit; the picture, the tree and the status bar
// show the drag while it lasts and the finds.
#pragma once

#include <QObject>
#include <vector>

#include "editor/command_context.h"
#include "editor/texture_drag.h"
#include "editor/texture_finder.h"

namespace quarvel {

class CanvasView;
class DocumentViews;
class FindBar;
class StatusPanels;
class TextureTreeView;

class TextureArrangement : public QObject,
                           public DocumentCommands,
                           private TextureDragHost,
                           private TextureFinderHost {
  Q_OBJECT
 public:
  TextureArrangement(JamDocument& document, ModalHost& host, Quarvel2Global& options, CommandContext& context,
                     DocumentViews& views, CanvasView& picture, TextureTreeView& tree, FindBar& bar,
                     StatusPanels& status, QObject* parent = nullptr);

  // Moves the selected texture, frame and pixels, to the first free place that fits.
  void placeInFreeSpace();

  TextureDrag& drag() { return drag_; }
  TextureFinder& finder() { return finder_; }

 private:
  // TextureDragHost.
  const THWJAM* dragDocument() const override;
  int dragSelection() const override;
  void showDragPreview(const THWJAM* preview, int index) override;
  void showDragState(const QString& text) override;
  void finishDrag(int index, const THWJAM_HEADER& after, bool resized, bool carry) override;
  void nudgeTexture(int index, const THWJAM_HEADER& after) override;
  // TextureFinderHost.
  const THWJAM* findDocument() const override { return dragDocument(); }
  int findSelection() const override { return dragSelection(); }
  void showFound(int index) override;
  void filterTree(const std::vector<bool>* shown) override;

  // Pushes the move of texture index to `after`, its pixels carried along.
  void moveWithPixels(const QString& name, int index, const THWJAM_HEADER& after);

  DocumentViews& views_;
  CanvasView& picture_;
  TextureTreeView& tree_;
  StatusPanels& status_;
  TextureDrag drag_;
  TextureFinder finder_;
};

}  // namespace quarvel
