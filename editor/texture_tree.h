// The tree view of the main window, with the node operations the editor uses: flat (absolute)
// indices in display order, levels, tags in each node's data slot, and a mouse-down signal for
// any button.
//
// The tree shows one document in a fixed layout: the root, the count node with one texture node
// per texture, each with the value nodes Left, Top, Width, Height and Flags, and the canvas-height
// node. A texture's value nodes are made when they are first needed (the texture node opens, or
// one of them is asked for by its index), from the texture's header as it is then; until then the
// texture node shows its open button all the same. Absolute indices and the node count always
// count every node of the layout, as if all were made.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "jam/hwjam.h"

#include "jam/document_edits.h"

namespace quarvel {

// The labels of the tree nodes and value prompts, by index: the header fields in HeaderField's
// order, then "Canvas height" and "JAM flags".
extern const char* const FieldLabels[8];

// What a tree node lets one edit.
struct TreeTarget {
  enum class Kind { None, CanvasHeight, Value, Flags };
  Kind kind = Kind::None;
  HeaderField field = HeaderField::TextureID;  // for Value
};

// The text of a value node: its label, ": ", then the value in decimal.
QString valueNodeText(const char* label, long long value);
// The text of the count node.
QString textureCountText(int count);

class TextureTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TextureTreeView(QWidget* parent = nullptr);

  // Where a texture's value nodes take their values from when they are made: the header of
  // texture i of the shown document, or null when there is none.
  using HeaderSource = std::function<const THWJAM_HEADER*(int texture)>;
  void setHeaderSource(HeaderSource source) { headers_ = std::move(source); }

  // Shows a document anew: root (text rootText), count node, texture nodes, canvas-height node;
  // the root and the count node open, every texture node closed, no node selected.
  void showDocument(const QString& rootText, const THWJAM& jam);

  static int tag(const QTreeWidgetItem* node);
  static int level(const QTreeWidgetItem* node);
  // Index among the node's siblings.
  static int indexAmongSiblings(const QTreeWidgetItem* node);
  int absoluteIndex(const QTreeWidgetItem* node) const;
  // The node at an absolute index; a value node is made if it was not yet.
  QTreeWidgetItem* nodeAt(int absoluteIndex);
  int nodeCount() const;

  // Puts in the node of a texture as child position of the count node; the textures from there
  // on move down.
  void insertTextureNodes(int position, const THWJAM_HEADER& header);
  // Takes out the nodes of the texture at position; a selection among them goes.
  void removeTextureNodes(int position);
  // Rewrites the count node.
  void setTextureCount(int count);
  // Rewrites the text of one node of texture i: field 0 is the texture node itself, 1 to 5 its
  // value nodes Left, Top, Width, Height and Flags. Nothing happens when that node is not there
  // (value nodes not yet made take their texts from the header when they are).
  void setTextureNodeText(int texture, int field, const QString& text);
  // Rewrites the text of the node at an absolute index, if it is there.
  void setNodeText(int absoluteIndex, const QString& text);
  // The canvas-height node is the last node.
  int canvasHeightNodeIndex() const { return nodeCount() - 1; }
  // Rewrites the canvas-height node, found without counting the nodes before it.
  void setCanvasHeightText(const QString& text);

  // Shows texture i as a click on the picture does, in one batch: closes the count node's
  // descendants, selects the texture node and opens it one level. Only the nodes that are open
  // are visited, not every node.
  void showTexture(int texture);

  QTreeWidgetItem* selectedNode() const { return currentItem(); }
  // What a double click on the selected node edits.
  TreeTarget selectedTarget() const;
  // The texture the node belongs to (its own, or its parent's for a value node); -1 for the
  // root, the count node and the canvas-height node.
  static int textureOf(const QTreeWidgetItem* node);
  void setSelectedNode(QTreeWidgetItem* node);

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
  QTreeWidgetItem* makeNode(const QString& text, int picture, int tag) const;
  QTreeWidgetItem* makeTextureNode(const THWJAM_HEADER& header) const;
  // Makes the value nodes of a texture node that has none yet.
  void ensureValueNodes(QTreeWidgetItem* texture);
  // Opens a node, its value nodes made first so the view lays them out once.
  void expandNode(QTreeWidgetItem* node);
  QTreeWidgetItem* countNode() const;
  QTreeWidgetItem* textureNode(int texture) const;
  QTreeWidgetItem* canvasHeightNode() const;
  // The node at an absolute index if it is made.
  QTreeWidgetItem* madeNodeAt(int absoluteIndex) const;

  // The column is as wide as the widest node text made so far; the texture nodes of a whole
  // document are sized by their longest possible text rather than one by one.
  int nodeWidth(int level, const QString& text) const;
  void widenColumn(int width);
  void widenColumnFor(const QTreeWidgetItem* node);
  // Sets a node's text, if there is the node.
  void rewrite(QTreeWidgetItem* node, const QString& text);

  std::vector<QIcon> images_;
  HeaderSource headers_;
  // The nodes open now, as the view reports them: a picture click closes these.
  std::vector<QPersistentModelIndex> expanded_;
  int updateDepth_ = 0;
  int columnWidth_ = 0;
  // What a node needs beside its indentation and the width of its text (picture, margins).
  int nodeOverhead_ = 0;
};

}  // namespace quarvel
