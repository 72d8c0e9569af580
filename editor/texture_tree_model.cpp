/*
 * Serves the texture tree to Qt views as an item model computed on demand from the shown document.
 * A node's parent and meaning come from its internal id and row, and its text is read from the
 * document's headers when asked. showDocument resets everything. After the document itself has
 * changed, the editor calls one change method, which sends the matching row and data signals.
 * Those methods also keep the hand-entered values in entered_ aligned with texture indexes, and
 * re-point the views' persistent value nodes, whose ids carry their texture's index.
 */
#include "editor/texture_tree_model.h"

#include <algorithm>

#include "editor/texture_tree.h"

namespace quarvel {

namespace {

// The value nodes of a texture, children 0 to 4: field, picture, tag.
struct ValueNode {
  HeaderField field;
  int picture, tag;
};
// Indexed by a value node's row, so row 2 of any texture reads Width with picture 7 and tag 1;
// Flags alone has tag 0.
constexpr ValueNode kValueNodes[] = {{HeaderField::Left, 6, 1},
                                     {HeaderField::Top, 6, 1},
                                     {HeaderField::Width, 7, 1},
                                     {HeaderField::Height, 7, 1},
                                     {HeaderField::Flags, 9, 0}};
// Must equal the length of kValueNodes: rowCount, valueNode and emitTextureRowsChanged bound value
// rows by it, and kNodesPerTexture is this plus the texture node.
constexpr int kValueNodeCount = 5;

constexpr int kRootPicture = 2, kCountPicture = 3, kTexturePicture = 4, kCanvasHeightPicture = 7;
constexpr int kCanvasHeightLabel = 6;

}  // namespace

TextureTreeModel::TextureTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TextureTreeModel::setImages(std::vector<QIcon> images) {
  images_ = std::move(images);
  // With no document there are no nodes to repaint, so no signal is sent.
  if (jam_) emit dataChanged(rootNode(), rootNode(), {Qt::DecorationRole});
}

void TextureTreeModel::showDocument(const QString& rootText, const THWJAM* jam) {
  // A full reset makes views drop every index, so held value nodes need no re-pointing here.
  beginResetModel();
  jam_ = jam;
  rootText_ = rootText;
  // A negative TextureCount gives an empty count node rather than a negative row count.
  textures_ = jam ? std::max(0, static_cast<int>(jam->TextureCount)) : 0;
  canvasHeight_ = jam ? jam->CanvasHeight : 0;
  // Entered values belong to the previous document's textures.
  entered_.clear();
  endResetModel();
}

// ---- Changes ------------------------------------------------------------------------------------

void TextureTreeModel::textureInserted(int index) {
  // index equal to textures_ appends after the last texture.
  if (!jam_ || index < 0 || index > textures_) return;
  beginInsertRows(countNode(), index, index);
  ++textures_;
  // Entered values and held value nodes of textures at index and later move down one, so texture
  // 3's become texture 4's.
  shiftEntered(index, +1);
  moveValueNodes(index, +1);
  endInsertRows();
  // Its text is made from textures_, which just changed.
  const QModelIndex count = countNode();
  emit dataChanged(count, count, {Qt::DisplayRole});
}

void TextureTreeModel::textureRemoved(int index) {
  if (!jam_ || index < 0 || index >= textures_) return;
  beginRemoveRows(countNode(), index, index);
  --textures_;
  // The removed texture's entries go before the later ones shift down into its index, so no key is
  // overwritten.
  std::erase_if(entered_, [index](const auto& e) { return e.first.first == index; });
  shiftEntered(index + 1, -1);
  endRemoveRows();
  // Only now: the removed texture's value nodes, which the views may hold, are gone, so none of
  // them has the place the next texture's nodes move to.
  moveValueNodes(index + 1, -1);
  const QModelIndex count = countNode();
  emit dataChanged(count, count, {Qt::DisplayRole});
}

void TextureTreeModel::textureChanged(int index) {
  if (!jam_ || index < 0 || index >= textures_) return;
  // Dropping the hand-entered values makes all six nodes show the header again.
  std::erase_if(entered_, [index](const auto& e) { return e.first.first == index; });
  emitTextureRowsChanged(index);
}

void TextureTreeModel::valueEntered(int index, HeaderField field, std::int64_t value) {
  if (!jam_ || index < 0 || index >= textures_) return;
  entered_[{index, static_cast<int>(field)}] = value;
  // A left beyond the row ran on value div 256 rows down; the Top node still shows the top it
  // showed before.
  if (field == HeaderField::Left && value >= 256)
    entered_.try_emplace({index, static_cast<int>(HeaderField::Top)},
                         fieldValue(header(index), HeaderField::Top) - value / 256);
  // try_emplace keeps a Top already entered by hand. Left 600 gives 600 / 256 = 2, so a header top
  // of 12 shows as 10. Only the entered node is reported, since that Top shows the text it showed
  // before.
  const QModelIndex node = fieldNode(index, field);
  emit dataChanged(node, node, {Qt::DisplayRole});
}

void TextureTreeModel::setCanvasHeight(int height) {
  if (!jam_) return;
  canvasHeight_ = height;
  const QModelIndex node = canvasHeightNode();
  emit dataChanged(node, node, {Qt::DisplayRole});
}

// Two signals because one dataChanged range must share a parent: the texture node hangs under the
// count node, its value nodes under it.
void TextureTreeModel::emitTextureRowsChanged(int texture) {
  const QModelIndex node = textureNode(texture);
  emit dataChanged(node, node, {Qt::DisplayRole});
  emit dataChanged(valueNode(texture, 0), valueNode(texture, kValueNodeCount - 1), {Qt::DisplayRole});
}

void TextureTreeModel::shiftEntered(int from, int by) {
  // First key whose texture is from or later, as field numbers are not negative.
  auto first = entered_.lower_bound({from, 0});
  if (first == entered_.end()) return;
  // The tail is copied out and reinserted rather than rekeyed in place, since a +1 shift would
  // land on keys not yet moved: textures 3 and 4 become 4 and 5 only after both are erased.
  std::vector<std::pair<std::pair<int, int>, std::int64_t>> moved(first, entered_.end());
  entered_.erase(first, entered_.end());
  for (auto& [key, value] : moved) entered_[{key.first + by, key.second}] = value;
}

void TextureTreeModel::moveValueNodes(int from, int by) {
  // Texture rows are moved by the begin/end row calls, but a value node's parent is read from its
  // id, which Qt does not rewrite.
  const QModelIndexList held = persistentIndexList();
  QModelIndexList before, after;
  for (const QModelIndex& node : held) {
    if (node.internalId() < kValueBase) continue;
    const int texture = static_cast<int>(node.internalId() - kValueBase);
    if (texture < from) continue;
    before.append(node);
    // Same row and column, id rebuilt for the new texture index: with by -1, row 2 of texture 5
    // becomes row 2 of texture 4.
    after.append(createIndex(node.row(), node.column(), kValueBase + static_cast<quintptr>(texture + by)));
  }
  if (!before.isEmpty()) changePersistentIndexList(before, after);
}

// ---- Nodes --------------------------------------------------------------------------------------

QModelIndex TextureTreeModel::rootNode() const { return jam_ ? createIndex(0, 0, kRootId) : QModelIndex(); }
// Count and canvas height share one id and are told apart by row.
QModelIndex TextureTreeModel::countNode() const { return jam_ ? createIndex(0, 0, kRootChildId) : QModelIndex(); }
QModelIndex TextureTreeModel::canvasHeightNode() const {
  return jam_ ? createIndex(1, 0, kRootChildId) : QModelIndex();
}

QModelIndex TextureTreeModel::textureNode(int texture) const {
  return jam_ && texture >= 0 && texture < textures_ ? createIndex(texture, 0, kTextureId) : QModelIndex();
}

QModelIndex TextureTreeModel::valueNode(int texture, int k) const {
  if (!jam_ || texture < 0 || texture >= textures_ || k < 0 || k >= kValueNodeCount) return {};
  // All five value nodes of a texture share one id; the row picks the field.
  return createIndex(k, 0, kValueBase + static_cast<quintptr>(texture));
}

QModelIndex TextureTreeModel::fieldNode(int texture, HeaderField field) const {
  const int f = static_cast<int>(field);
  // Field number 0 maps to the texture node and n to value row n - 1, so a field's number must be
  // its value row plus one.
  return f == 0 ? textureNode(texture) : valueNode(texture, f - 1);
}

// Static because the id and row alone decide the kind; every id not listed counts as a value node.
TextureTreeModel::NodeKind TextureTreeModel::kind(const QModelIndex& node) {
  if (!node.isValid()) return NodeKind::None;
  switch (node.internalId()) {
    case kRootId:
      return NodeKind::Root;
    case kRootChildId:
      return node.row() == 0 ? NodeKind::Count : NodeKind::CanvasHeight;
    case kTextureId:
      return NodeKind::Texture;
    default:
      return NodeKind::Value;
  }
}

int TextureTreeModel::level(const QModelIndex& node) {
  switch (kind(node)) {
    case NodeKind::None:
      return -1;
    case NodeKind::Root:
      return 0;
    case NodeKind::Count:
    case NodeKind::CanvasHeight:
      return 1;
    case NodeKind::Texture:
      return 2;
    case NodeKind::Value:
      return 3;
  }
  return -1;
}

int TextureTreeModel::tag(const QModelIndex& node) {
  switch (kind(node)) {
    case NodeKind::Texture:
    case NodeKind::CanvasHeight:
      return 1;
    case NodeKind::Value:
      return kValueNodes[node.row()].tag;
    default:
      return 0;
  }
}

// An index into images_; -1 for an invalid node, which then gets no picture.
int TextureTreeModel::picture(const QModelIndex& node) const {
  switch (kind(node)) {
    case NodeKind::Root:
      return kRootPicture;
    case NodeKind::Count:
      return kCountPicture;
    case NodeKind::Texture:
      return kTexturePicture;
    case NodeKind::Value:
      return kValueNodes[node.row()].picture;
    case NodeKind::CanvasHeight:
      return kCanvasHeightPicture;
    case NodeKind::None:
      break;
  }
  return -1;
}

int TextureTreeModel::textureOf(const QModelIndex& node) {
  switch (kind(node)) {
    case NodeKind::Texture:
      return node.row();
    case NodeKind::Value:
      return static_cast<int>(node.internalId() - kValueBase);
    default:
      return -1;
  }
}

// Root, count and canvas height plus six per texture: 2 textures make 15.
int TextureTreeModel::nodeCount() const { return jam_ ? 3 + kNodesPerTexture * textures_ : 0; }

// Texture t sits at 2 + 6t with its value k right after it, and canvas height last: texture 1's
// Width is 2 + 6 + 1 + 2 = 11.
int TextureTreeModel::absoluteIndex(const QModelIndex& node) const {
  switch (kind(node)) {
    case NodeKind::Root:
      return 0;
    case NodeKind::Count:
      return 1;
    case NodeKind::CanvasHeight:
      return nodeCount() - 1;
    case NodeKind::Texture:
      return 2 + kNodesPerTexture * node.row();
    case NodeKind::Value:
      return 2 + kNodesPerTexture * textureOf(node) + 1 + node.row();
    case NodeKind::None:
      break;
  }
  return -1;
}

// Inverse of absoluteIndex: 11 gives (11 - 2) / 6 = texture 1 with remainder 3, the value node at
// row 2.
QModelIndex TextureTreeModel::nodeAt(int absolute) const {
  const int count = nodeCount();
  if (absolute < 0 || absolute >= count) return {};
  if (absolute == 0) return rootNode();
  if (absolute == 1) return countNode();
  // Checked before dividing: with 2 textures, 14 would otherwise fall to texture 2, which does not
  // exist.
  if (absolute == count - 1) return canvasHeightNode();
  const int texture = (absolute - 2) / kNodesPerTexture, field = (absolute - 2) % kNodesPerTexture;
  return field == 0 ? textureNode(texture) : valueNode(texture, field - 1);
}

// No range check: callers pass a texture already checked against textures_ while a document is
// shown.
const THWJAM_HEADER& TextureTreeModel::header(int texture) const {
  return jam_->Headers[static_cast<std::size_t>(texture)];
}

std::int64_t TextureTreeModel::shownValue(int texture, HeaderField field) const {
  const auto entered = entered_.find({texture, static_cast<int>(field)});
  // An entered value wins over the header until textureChanged or showDocument clears it.
  return entered != entered_.end() ? entered->second : fieldValue(header(texture), field);
}

QString TextureTreeModel::text(const QModelIndex& node) const {
  switch (kind(node)) {
    case NodeKind::Root:
      return rootText_;
    case NodeKind::Count:
      return textureCountText(textures_);
    case NodeKind::CanvasHeight:
      // Comes from canvasHeight_, set only by showDocument and setCanvasHeight, not read from the
      // document here.
      return valueNodeText(FieldLabels[kCanvasHeightLabel], canvasHeight_);
    case NodeKind::Texture:
      return valueNodeText(FieldLabels[0], shownValue(node.row(), HeaderField::TextureID));
    case NodeKind::Value: {
      const HeaderField field = kValueNodes[node.row()].field;
      return valueNodeText(FieldLabels[static_cast<int>(field)], shownValue(textureOf(node), field));
    }
    case NodeKind::None:
      break;
  }
  return {};
}

// ---- QAbstractItemModel -------------------------------------------------------------------------

QModelIndex TextureTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // rowCount is 0 with no document, so every index is refused then.
  if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
  switch (kind(parent)) {
    case NodeKind::None:
      return createIndex(row, 0, kRootId);
    case NodeKind::Root:
      return createIndex(row, 0, kRootChildId);
    case NodeKind::Count:
      return createIndex(row, 0, kTextureId);
    case NodeKind::Texture:
      // The value node's id carries its parent's row, the texture index.
      return createIndex(row, 0, kValueBase + static_cast<quintptr>(parent.row()));
    default:
      return {};
  }
}

QModelIndex TextureTreeModel::parent(const QModelIndex& child) const {
  switch (kind(child)) {
    case NodeKind::Count:
    case NodeKind::CanvasHeight:
      return rootNode();
    case NodeKind::Texture:
      return countNode();
    case NodeKind::Value:
      // Rebuilt from the id, whose offset from kValueBase is the texture's row.
      return createIndex(textureOf(child), 0, kTextureId);
    default:
      return {};
  }
}

int TextureTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (!jam_ || parent.column() > 0) return 0;
  switch (kind(parent)) {
    case NodeKind::None:
      return 1;
    case NodeKind::Root:
      return 2;
    case NodeKind::Count:
      return textures_;
    case NodeKind::Texture:
      return kValueNodeCount;
    default:
      return 0;
  }
}

int TextureTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TextureTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TextureTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !jam_) return {};
  switch (role) {
    case Qt::DisplayRole:
      return text(index);
    case Qt::DecorationRole: {
      const int p = picture(index);
      // An unset or short image list leaves nodes without a picture.
      return p >= 0 && p < static_cast<int>(images_.size()) ? QVariant(images_[static_cast<std::size_t>(p)]) : QVariant();
    }
    case kTagRole:
      return tag(index);
    case kPictureRole:
      return picture(index);
    default:
      return {};
  }
}

Qt::ItemFlags TextureTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Views need not ask these nodes for children.
  if (kind(index) == NodeKind::Value || kind(index) == NodeKind::CanvasHeight) f |= Qt::ItemNeverHasChildren;
  return f;
}

}  // namespace quarvel
