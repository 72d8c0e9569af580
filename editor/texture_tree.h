// The tree view of the main window, with the node operations the editor uses: flat (absolute)
// indices in display order, levels, tags in each node's data slot, and a mouse-down signal for
// any button.
#pragma once

#include <QTreeWidget>

namespace quarvel {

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

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void decorate(QTreeWidgetItem* node, const QString& text, int picture, int tag) const;

  std::vector<QIcon> images_;
  int updateDepth_ = 0;
};

}  // namespace quarvel
