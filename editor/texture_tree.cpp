#include "editor/texture_tree.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>


namespace quarvel {

const char* const FieldLabels[8] = {"Texture ID", "Left", "Top", "Width", "Height", "Flags", "Canvas height", "JAM flags"};

namespace {
constexpr int kTagRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;

// The value nodes of a texture, children 0 to 4: field, picture, tag.
struct ValueNode {
  HeaderField field;
  int picture, tag;
};
constexpr ValueNode kValueNodes[] = {{HeaderField::Left, 6, 1},
                                     {HeaderField::Top, 6, 1},
                                     {HeaderField::Width, 7, 1},
                                     {HeaderField::Height, 7, 1},
                                     {HeaderField::Flags, 9, 0}};
constexpr int kValueNodeCount = 5;
// Nodes per texture: the texture node and its value nodes.
constexpr int kNodesPerTexture = 1 + kValueNodeCount;

// Every row is 16 pixels high, an even height, as the pictures are.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(16);
    return s;
  }
};

int decimalDigits(unsigned value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}
}  // namespace

QString valueNodeText(const char* label, long long value) {
  return QString::fromLatin1(label) + QStringLiteral(": ") + QString::number(value);
}

QString textureCountText(int count) { return QStringLiteral("Num textures: ") + QString::number(count); }

TextureTreeView::TextureTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIndentation(19);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setRootIsDecorated(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAutoScroll(true);
  setExpandsOnDoubleClick(false);
  // The column's width is set from the node texts as they are made, never by measuring rows.
  header()->setSectionResizeMode(QHeaderView::Fixed);
  header()->setStretchLastSection(false);
  // The selection shows only while the tree has the focus.
  QPalette pal = palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Base));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
  setPalette(pal);
  setItemDelegate(new RowHeightDelegate(this));

  // A texture node opened by the user gets its value nodes now.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    ensureValueNodes(node);
    std::erase_if(expanded_, [](const QPersistentModelIndex& i) { return !i.isValid(); });
    expanded_.emplace_back(indexFromItem(node));
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    const QModelIndex index = indexFromItem(node);
    std::erase_if(expanded_, [&](const QPersistentModelIndex& i) { return !i.isValid() || i == index; });
  });
  // Auto-expand, as single-expand: the newly selected node opens, and the node left closes
  // unless it contains the new one.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (before && now) {
      bool ancestor = false;
      for (QTreeWidgetItem* p = now->parent(); p; p = p->parent()) ancestor |= p == before;
      if (!ancestor) before->setExpanded(false);
    }
    if (now) expandNode(now);
  });
}

QTreeWidgetItem* TextureTreeView::makeNode(const QString& text, int picture, int tag) const {
  auto* node = new QTreeWidgetItem;
  node->setText(0, text);
  node->setData(0, kTagRole, tag);
  node->setData(0, kPictureRole, picture);
  if (picture >= 0 && picture < static_cast<int>(images_.size())) node->setIcon(0, images_[static_cast<std::size_t>(picture)]);
  return node;
}

QTreeWidgetItem* TextureTreeView::makeTextureNode(const THWJAM_HEADER& header) const {
  QTreeWidgetItem* node = makeNode(valueNodeText(FieldLabels[0], header.TextureID), 4, 1);
  // Its value nodes come when it opens; the open button shows before they are there.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return node;
}

void TextureTreeView::ensureValueNodes(QTreeWidgetItem* texture) {
  if (!texture || texture->childCount() > 0 || level(texture) != 2 || !headers_) return;
  const THWJAM_HEADER* header = headers_(indexAmongSiblings(texture));
  if (!header) return;
  QList<QTreeWidgetItem*> values;
  for (const ValueNode& v : kValueNodes) {
    const int field = static_cast<int>(v.field);
    values.append(makeNode(valueNodeText(FieldLabels[field], fieldValue(*header, v.field)), v.picture, v.tag));
  }
  texture->addChildren(values);
  for (const QTreeWidgetItem* v : values) widenColumnFor(v);
}

void TextureTreeView::expandNode(QTreeWidgetItem* node) {
  ensureValueNodes(node);
  node->setExpanded(true);
}

void TextureTreeView::showDocument(const QString& rootText, const THWJAM& jam) {
  clear();
  expanded_.clear();
  beginUpdate();
  const int textures = std::max(0, static_cast<int>(jam.TextureCount));
  // The whole tree is put together before the view sees it, so the view takes it in at once.
  QTreeWidgetItem* root = makeNode(rootText, 2, 0);
  QTreeWidgetItem* count = makeNode(textureCountText(jam.TextureCount), 3, 0);
  root->addChild(count);
  QList<QTreeWidgetItem*> nodes;
  nodes.reserve(textures);
  unsigned highestID = 0;
  for (int i = 0; i < textures; ++i) {
    const THWJAM_HEADER& h = jam.Headers[static_cast<std::size_t>(i)];
    nodes.append(makeTextureNode(h));
    highestID = std::max<unsigned>(highestID, h.TextureID);
  }
  count->addChildren(nodes);
  QTreeWidgetItem* canvas = makeNode(valueNodeText(FieldLabels[6], jam.CanvasHeight), 7, 1);
  root->addChild(canvas);
  addTopLevelItem(root);
  root->setExpanded(true);
  count->setExpanded(true);
  setCurrentItem(nullptr);

  QStyleOptionViewItem option;
  initViewItemOption(&option);
  nodeOverhead_ = itemDelegate()->sizeHint(option, indexFromItem(root)).width() -
                  fontMetrics().horizontalAdvance(root->text(0));
  columnWidth_ = 0;
  for (const QTreeWidgetItem* n : {root, count, canvas}) widenColumnFor(n);
  if (textures > 0) {
    // The texture nodes' texts differ only in their digits: the longest ID in the widest digit.
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fontMetrics().horizontalAdvance(QLatin1Char(c)));
    const QString label = QString::fromLatin1(FieldLabels[0]) + QStringLiteral(": ");
    widenColumn(nodeWidth(2, label) + digit * decimalDigits(highestID));
  }
  endUpdate();
}

int TextureTreeView::nodeWidth(int level, const QString& text) const {
  // Root decorations are shown, so even the root is indented once.
  return indentation() * (level + 1) + nodeOverhead_ + fontMetrics().horizontalAdvance(text);
}

void TextureTreeView::widenColumn(int width) {
  if (width <= columnWidth_) return;
  columnWidth_ = width;
  header()->resizeSection(0, width);
}

void TextureTreeView::widenColumnFor(const QTreeWidgetItem* node) { widenColumn(nodeWidth(level(node), node->text(0))); }

int TextureTreeView::tag(const QTreeWidgetItem* node) { return node->data(0, kTagRole).toInt(); }

int TextureTreeView::level(const QTreeWidgetItem* node) {
  int l = 0;
  for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++l;
  return l;
}

int TextureTreeView::indexAmongSiblings(const QTreeWidgetItem* node) {
  if (const QTreeWidgetItem* p = node->parent()) return p->indexOfChild(const_cast<QTreeWidgetItem*>(node));
  return node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
}

QTreeWidgetItem* TextureTreeView::countNode() const {
  // The root's first child; the textures are its children.
  QTreeWidgetItem* root = topLevelItem(0);
  return root ? root->child(0) : nullptr;
}

QTreeWidgetItem* TextureTreeView::textureNode(int texture) const {
  QTreeWidgetItem* count = countNode();
  return count ? count->child(texture) : nullptr;
}

QTreeWidgetItem* TextureTreeView::canvasHeightNode() const {
  // The root's last child.
  QTreeWidgetItem* root = topLevelItem(0);
  return root && root->childCount() > 1 ? root->child(root->childCount() - 1) : nullptr;
}

int TextureTreeView::nodeCount() const {
  const QTreeWidgetItem* count = countNode();
  return count ? 3 + kNodesPerTexture * count->childCount() : (topLevelItem(0) ? 1 : 0);
}

int TextureTreeView::absoluteIndex(const QTreeWidgetItem* node) const {
  switch (level(node)) {
    case 0:
      return 0;
    case 1:
      return node == countNode() ? 1 : nodeCount() - 1;
    case 2:
      return 2 + kNodesPerTexture * indexAmongSiblings(node);
    default:
      return 2 + kNodesPerTexture * indexAmongSiblings(node->parent()) + 1 + indexAmongSiblings(node);
  }
}

QTreeWidgetItem* TextureTreeView::madeNodeAt(int absolute) const {
  const int count = nodeCount();
  if (absolute < 0 || absolute >= count) return nullptr;
  if (absolute == 0) return topLevelItem(0);
  if (absolute == 1) return countNode();
  if (absolute == count - 1) return canvasHeightNode();
  QTreeWidgetItem* node = textureNode((absolute - 2) / kNodesPerTexture);
  const int field = (absolute - 2) % kNodesPerTexture;
  return field == 0 ? node : node->child(field - 1);
}

QTreeWidgetItem* TextureTreeView::nodeAt(int absolute) {
  // A value node (not the texture node itself) is made with its siblings.
  if (absolute >= 2 && absolute < nodeCount() - 1 && (absolute - 2) % kNodesPerTexture != 0)
    ensureValueNodes(textureNode((absolute - 2) / kNodesPerTexture));
  return madeNodeAt(absolute);
}

void TextureTreeView::insertTextureNodes(int position, const THWJAM_HEADER& header) {
  QTreeWidgetItem* count = countNode();
  if (!count) return;
  QTreeWidgetItem* texture = makeTextureNode(header);
  count->insertChild(position, texture);
  widenColumnFor(texture);
}

void TextureTreeView::removeTextureNodes(int position) {
  QTreeWidgetItem* count = countNode();
  QTreeWidgetItem* texture = count ? count->child(position) : nullptr;
  if (!texture) return;
  // Without this, the tree would move the selection to a neighbour, which selects its texture.
  for (QTreeWidgetItem* n = currentItem(); n; n = n->parent())
    if (n == texture) setCurrentItem(nullptr);
  delete count->takeChild(position);
}

void TextureTreeView::rewrite(QTreeWidgetItem* node, const QString& text) {
  if (!node) return;
  node->setText(0, text);
  widenColumnFor(node);
}

void TextureTreeView::setTextureCount(int n) { rewrite(countNode(), textureCountText(n)); }

void TextureTreeView::setTextureNodeText(int texture, int field, const QString& text) {
  QTreeWidgetItem* node = textureNode(texture);
  if (node && field > 0) node = node->child(field - 1);
  rewrite(node, text);
}

void TextureTreeView::setNodeText(int absolute, const QString& text) {
  rewrite(madeNodeAt(absolute), text);
}

void TextureTreeView::setCanvasHeightText(const QString& text) {
  rewrite(canvasHeightNode(), text);
}

void TextureTreeView::showTexture(int texture) {
  QTreeWidgetItem* node = textureNode(texture);
  if (!node) return;
  beginUpdate();
  // Everything below the count node closes but the texture that opens again; the count node
  // itself ends open, as selecting a node inside it makes it visible.
  for (const QPersistentModelIndex& index : std::vector(expanded_)) {
    QTreeWidgetItem* open = index.isValid() ? itemFromIndex(index) : nullptr;
    if (open && open != node && level(open) >= 2) open->setExpanded(false);
  }
  for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
    if (!p->isExpanded()) p->setExpanded(true);
  setSelectedNode(node);
  expandNode(node);
  endUpdate();
}

TreeTarget TextureTreeView::selectedTarget() const {
  const QTreeWidgetItem* node = selectedNode();
  if (!node) return {};
  const int depth = level(node);
  if (tag(node) == 1) {
    if (depth == 1) return {TreeTarget::Kind::CanvasHeight};
    if (depth == 2) return {TreeTarget::Kind::Value, HeaderField::TextureID};
    if (depth == 3)  // Left, Top, Width, Height: children 0 to 3 of their texture
      return {TreeTarget::Kind::Value,
              static_cast<HeaderField>(static_cast<int>(HeaderField::Left) + indexAmongSiblings(node))};
  } else if (depth == 3) {
    return {TreeTarget::Kind::Flags};
  }
  return {};
}

int TextureTreeView::textureOf(const QTreeWidgetItem* node) {
  switch (level(node)) {
    case 2:
      return indexAmongSiblings(node);
    case 3:
      return indexAmongSiblings(node->parent());
    default:
      return -1;
  }
}

void TextureTreeView::setSelectedNode(QTreeWidgetItem* node) {
  setCurrentItem(node);
  if (node) scrollToItem(node);
}

void TextureTreeView::beginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TextureTreeView::endUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0) setUpdatesEnabled(true);
}

void TextureTreeView::mousePressEvent(QMouseEvent* event) {
  // The press selects the node under the pointer (any button), then the editor follows it.
  QTreeWidgetItem* hit = itemAt(event->position().toPoint());
  QTreeWidget::mousePressEvent(event);
  if (hit && event->button() != Qt::LeftButton && currentItem() != hit) setCurrentItem(hit);
  emit mouseDown(event->button());
}

void TextureTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  emit mouseDoubleClicked();
}

}  // namespace quarvel
