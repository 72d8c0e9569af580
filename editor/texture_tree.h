// The tree view of the main window over the texture tree's item model (editor/texture_tree_model.h),
// with the node operations the editor uses: flat (absolute) indices in display order, levels,
// tags, and a mouse-down signal for any button.
//
// The tree shows one document in a fixed layout: the root, the count node with one texture node
// per texture, each with the value nodes Left, Top, Width, Height and Flags, and the canvas-height
// node. The nodes are not objects: the model makes each one's text from the document when the
// view shows it, so a document of any size costs the tree nothing per texture, and a change
// touches only the rows it changes.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>
#include <vector>

#include "editor/texture_tree_model.h"
#include "jam/document_edits.h"
#include "jam/hwjam.h"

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

// The height of the tree's rows for a font whose lines are lineHeight pixels: 16, as the
// pictures are, or the line height rounded up to an even number when that is more.
int rowHeight(int lineHeight);

class TextureTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit TextureTreeView(QWidget* parent = nullptr);

  TextureTreeModel& nodes() { return model_; }
  const TextureTreeModel& nodes() const { return model_; }

  // Shows a document anew: root (text rootText), count node, texture nodes, canvas-height node;
  // the root and the count node open, every texture node closed, no node selected. The tree
  // reads jam's headers whenever it shows a node, until the next showDocument or clear.
  void showDocument(const QString& rootText, const THWJAM& jam);
  // No document: an empty tree.
  void clear();

  static int tag(const QModelIndex& node) { return TextureTreeModel::tag(node); }
  static int level(const QModelIndex& node) { return TextureTreeModel::level(node); }
  // Index among the node's siblings.
  static int indexAmongSiblings(const QModelIndex& node) { return node.row(); }
  int absoluteIndex(const QModelIndex& node) const { return model_.absoluteIndex(node); }
  QModelIndex nodeAt(int absoluteIndex) const { return model_.nodeAt(absoluteIndex); }
  int nodeCount() const { return model_.nodeCount(); }
  // The text of the node at an absolute index.
  QString text(int absoluteIndex) const { return model_.text(nodeAt(absoluteIndex)); }

  // ---- Changes of the shown document, after it changed ----
  // A texture was put in at position; those from there on moved down.
  void insertTextureNodes(int position);
  // The texture at position was taken out; a selection among its nodes goes.
  void removeTextureNodes(int position);
  // Texture i's header changed as a whole: its nodes show it anew.
  void showTextureAnew(int texture);
  // One value of texture i was entered by hand: only its node changes, showing the value.
  void showEnteredValue(int texture, HeaderField field, std::int64_t value);
  // The canvas-height node shows height.
  void setCanvasHeight(int height);
  // The canvas-height node is the last node.
  int canvasHeightNodeIndex() const { return nodeCount() - 1; }

  // Shows texture i as a click on the picture does, in one batch: closes the count node's
  // descendants, selects the texture node and opens it one level. Only the nodes that are open
  // are visited, not every node.
  void showTexture(int texture);

  // Shows only the textures whose entry is true (the find bar's filter); null shows them all.
  void filterTextures(const std::vector<bool>* shown);

  QModelIndex selectedNode() const { return currentIndex(); }
  // What a double click on the selected node edits.
  TreeTarget selectedTarget() const;
  // The texture the node belongs to (its own, or its parent's for a value node); -1 for the
  // root, the count node and the canvas-height node.
  static int textureOf(const QModelIndex& node) { return TextureTreeModel::textureOf(node); }
  void setSelectedNode(const QModelIndex& node);

  // Begin and end a batch of changes; nothing is redrawn in between.
  void beginUpdate();
  void endUpdate();

  // The pictures of the nodes, by index.
  void setImages(std::vector<QIcon> images) { model_.setImages(std::move(images)); }

 signals:
  // A mouse button was pressed on the tree (after the press selected the node under it).
  void mouseDown(Qt::MouseButton button);
  // A double click anywhere in the tree; the selected node tells what it is about.
  void mouseDoubleClicked();
  // The selected node changed (by the mouse, the keyboard or the program), after the tree
  // opened it.
  void selectedNodeChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The column is as wide as the widest node text shown so far; the texture nodes of a whole
  // document are sized by their longest possible text rather than one by one.
  int nodeWidth(int level, const QString& text) const;
  void widenColumn(int width);
  void widenColumnFor(const QModelIndex& node);

  TextureTreeModel model_;
  // The nodes open now, as the view reports them: a picture click closes these.
  std::vector<QPersistentModelIndex> expanded_;
  int updateDepth_ = 0;
  int columnWidth_ = 0;
  // What a node needs beside its indentation and the width of its text (picture, margins).
  int nodeOverhead_ = 0;
};

}  // namespace quarvel
