// The tree view of the main window, with the node operations the editor uses: flat (absolute)
// indices in display order, levels, tags in each node's data slot, and a mouse-down signal for
// any button.
#pragma once

#include <QTreeWidget>

#include "jam/hwjam.h"

namespace quarvel {

// The text of a value node: its label, ": ", then the value in decimal.
QString valueNodeText(const char* label, long long value);
// The text of the count node.
QString textureCountText(int count);

class TextureTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TextureTreeView(QWidget* parent = nullptr);

  // Adds a node with its text, picture (index into the tree's image list) and tag.
  QTreeWidgetItem* addRoot(const QString& text, int picture, int tag);
  QTreeWidgetItem* addChild(QTreeWidgetItem* parent, const QString& text, int picture, int tag);

  static int tag(const QTreeWidgetItem* node);
  static int level(const QTreeWidgetItem* node);
  // Index among the node's siblings.
  static int indexAmongSiblings(const QTreeWidgetItem* node);
  int absoluteIndex(const QTreeWidgetItem* node) const;
  QTreeWidgetItem* nodeAt(int absoluteIndex) const;
  int nodeCount() const;

  // Puts in the nodes of a texture (its texture node with the value nodes Left, Top, Width,
  // Height and Flags) as child position of the count node; the textures from there on move down.
  void insertTextureNodes(int position, const THWJAM_HEADER& header);
  // Takes out the nodes of the texture at position; a selection among them goes.
  void removeTextureNodes(int position);
  // Rewrites the count node.
  void setTextureCount(int count);
  // Rewrites the text of one node of texture i: field 0 is the texture node itself, 1 to 5 its
  // value nodes Left, Top, Width, Height and Flags. Nothing happens when that node is not there.
  void setTextureNodeText(int texture, int field, const QString& text);
  // Rewrites the text of the node at an absolute index, if there is one.
  void setNodeText(int absoluteIndex, const QString& text);
  // The canvas-height node is the last node.
  int canvasHeightNodeIndex() const { return nodeCount() - 1; }
  // Rewrites the canvas-height node, found without counting the nodes before it.
  void setCanvasHeightText(const QString& text);

  QTreeWidgetItem* selectedNode() const { return currentItem(); }
  void setSelectedNode(QTreeWidgetItem* node);
  // Collapses a node and everything below it.
  static void collapseAll(QTreeWidgetItem* node);

  // Begin and end a batch of changes; nothing is redrawn in between.
  void beginUpdate();
  void endUpdate();

  // The pictures of the nodes, by index.
  void setImages(const std::vector<QIcon>& images) { images_ = images; }

 signals:
  // A mouse button was pressed on the tree (after the press selected the node under it).
  void mouseDown(Qt::MouseButton button);
  // A double click anywhere in the tree; the selected node tells what it is about.
  void mouseDoubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void decorate(QTreeWidgetItem* node, const QString& text, int picture, int tag) const;
  QTreeWidgetItem* countNode() const;

  std::vector<QIcon> images_;
  int updateDepth_ = 0;
};

}  // namespace quarvel
