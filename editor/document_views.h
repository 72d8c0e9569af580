// The views of the open document, following its signals: the texture tree (only the nodes a
// change touches) and the picture (the canvas with frames and IDs, redrawn once at the end of a
// batch of changes, with the marked texture in the selection colour). No command draws.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "editor/overlay_renderer.h"

namespace quarvel {

class CanvasView;
class JamDocument;
class TextureTreeView;

class DocumentViews : public QObject {
  Q_OBJECT
 public:
  // settings: the overlay's options as they are now; rootText: the tree root's text.
  DocumentViews(JamDocument& document, TextureTreeView& tree, CanvasView& picture, OverlayRenderer& overlay,
                std::function<OverlaySettings()> settings, std::function<QString()> rootText, QObject* parent);

  // The whole tree anew from the document.
  void buildTree();
  // The picture with texture selected (-1: none) in the selection colour.
  void drawOverlay(int selected);
  // The picture again with the selection marked (after the options or the grid changed).
  void redrawWithSelection();

 private:
  void connectTree();
  void clearPicture();

  JamDocument& document_;
  TextureTreeView& tree_;
  CanvasView& picture_;
  OverlayRenderer& overlay_;
  std::function<OverlaySettings()> settings_;
  std::function<QString()> rootText_;
  // Something the picture shows changed during the document's present batch of changes.
  bool pictureChanged_ = false;
};

}  // namespace quarvel
