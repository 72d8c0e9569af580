// The texture tree's nodes as an item model over the shown document, in the tree's fixed layout:
// the root (the file name), the count node with one texture node per texture, each with the value
// nodes Left, Top, Width, Height and Flags, and the canvas-height node last. Nothing is kept per
// texture: a node is its row and a small number naming its parent, and its text is made from the
// document's header when it is asked for. Only values entered by hand, which show as entered
// until their texture is shown anew, are kept, one entry each.
//
// The document changes first; the model is then told what changed and reports exactly the rows
// that did.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "jam/document_edits.h"
#include "jam/hwjam.h"

namespace quarvel {

class TextureTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  // The node's tag (1: the general double-click rule edits its value) and its picture index.
  static constexpr int kTagRole = Qt::UserRole;
  static constexpr int kPictureRole = Qt::UserRole + 1;
  // Nodes per texture: the texture node and its five value nodes.
  static constexpr int kNodesPerTexture = 6;

  enum class NodeKind { None, Root, Count, Texture, Value, CanvasHeight };

  explicit TextureTreeModel(QObject* parent = nullptr);

  // The pictures of the nodes, by picture index.
  void setImages(std::vector<QIcon> images);

  // Shows a document anew (null: none, an empty tree). The model reads the headers of jam when
  // asked for a text, so jam must live until the next showDocument.
  void showDocument(const QString& rootText, const THWJAM* jam);
  bool hasDocument() const { return jam_ != nullptr; }

  // ---- Changes of the shown document, after they were made ----
  // A texture was put in at index; those from there on moved down one.
  void textureInserted(int index);
  // The texture at index was taken out.
  void textureRemoved(int index);
  // The header of a texture changed: its six nodes show it anew.
  void textureChanged(int index);
  // One value entered by hand: its node shows the number as entered, and the texture's other
  // nodes keep their texts (a left beyond the row runs on into the next rows, so the header
  // holds another left and top than the nodes show).
  void valueEntered(int index, HeaderField field, std::int64_t value);
  // The canvas-height node shows height.
  void setCanvasHeight(int height);

  // ---- Nodes ----
  QModelIndex rootNode() const;
  QModelIndex countNode() const;
  QModelIndex textureNode(int texture) const;
  // Value node k (0 Left ... 4 Flags) of a texture.
  QModelIndex valueNode(int texture, int k) const;
  QModelIndex canvasHeightNode() const;
  // One node of texture i: field 0 is the texture node, 1 to 5 its value nodes.
  QModelIndex fieldNode(int texture, HeaderField field) const;

  static NodeKind kind(const QModelIndex& node);
  static int level(const QModelIndex& node);
  static int tag(const QModelIndex& node);
  // The texture a node belongs to (its own, or its parent's for a value node); -1 for others.
  static int textureOf(const QModelIndex& node);
  // Every node of the layout, and a node's position among them in display order.
  int nodeCount() const;
  int absoluteIndex(const QModelIndex& node) const;
  QModelIndex nodeAt(int absoluteIndex) const;
  int textureCount() const { return textures_; }
  // The text a node shows.
  QString text(const QModelIndex& node) const;

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // A node's internal id names where it hangs: the root, a child of the root, a child of the
  // count node (a texture), or a value node of texture (id - kValueBase).
  static constexpr quintptr kRootId = 1, kRootChildId = 2, kTextureId = 3, kValueBase = 4;

  int picture(const QModelIndex& node) const;
  const THWJAM_HEADER& header(int texture) const;
  // The value a texture's node shows: entered by hand, or the header's.
  std::int64_t shownValue(int texture, HeaderField field) const;
  // Value nodes hang on their texture's index: after textures moved, those the views hold
  // follow them; those of a removed texture are dropped.
  void moveValueNodes(int from, int by);
  void shiftEntered(int from, int by);
  void emitTextureRowsChanged(int texture);

  const THWJAM* jam_ = nullptr;
  QString rootText_;
  int textures_ = 0;
  int canvasHeight_ = 0;
  std::vector<QIcon> images_;
  // Values entered by hand, by texture and field.
  std::map<std::pair<int, int>, std::int64_t> entered_;
};

}  // namespace quarvel
