#include "editor/texture_tree.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "editor/Quarvel2Main.h"
#include "jam/document_edits.h"

namespace quarvel {

namespace {
constexpr int kTagRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;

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
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  // The selection shows only while the tree has the focus.
  QPalette pal = palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Base));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
  setPalette(pal);
  setItemDelegate(new RowHeightDelegate(this));
}

void TextureTreeView::decorate(QTreeWidgetItem* node, const QString& text, int picture, int tag) const {
  node->setText(0, text);
  node->setData(0, kTagRole, tag);
  node->setData(0, kPictureRole, picture);
  if (picture >= 0 && picture < static_cast<int>(images_.size())) node->setIcon(0, images_[static_cast<std::size_t>(picture)]);
}

QTreeWidgetItem* TextureTreeView::addRoot(const QString& text, int picture, int tag) {
  auto* node = new QTreeWidgetItem;
  decorate(node, text, picture, tag);
  addTopLevelItem(node);
  return node;
}

QTreeWidgetItem* TextureTreeView::addChild(QTreeWidgetItem* parent, const QString& text, int picture, int tag) {
  auto* node = new QTreeWidgetItem;
  decorate(node, text, picture, tag);
  parent->addChild(node);
  return node;
}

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

namespace {
int subtreeSize(const QTreeWidgetItem* node) {
  int n = 1;
  for (int i = 0; i < node->childCount(); ++i) n += subtreeSize(node->child(i));
  return n;
}
}  // namespace

int TextureTreeView::absoluteIndex(const QTreeWidgetItem* node) const {
  // Everything before a node in display order: its ancestors, and the whole subtrees of the
  // siblings before it and before each ancestor.
  int index = 0;
  for (const QTreeWidgetItem* n = node; n; n = n->parent()) {
    const int pos = indexAmongSiblings(n);
    for (int i = 0; i < pos; ++i)
      index += subtreeSize(n->parent() ? n->parent()->child(i) : topLevelItem(i));
    if (n->parent()) ++index;
  }
  return index;
}

QTreeWidgetItem* TextureTreeView::nodeAt(int absolute) const {
  if (absolute < 0) return nullptr;
  // Descend, skipping whole subtrees that end before the index.
  auto pick = [&](auto&& self, QTreeWidgetItem* parent, int count, int remaining) -> QTreeWidgetItem* {
    for (int i = 0; i < count; ++i) {
      QTreeWidgetItem* child = parent ? parent->child(i) : topLevelItem(i);
      if (remaining == 0) return child;
      const int size = subtreeSize(child);
      if (remaining < size) return self(self, child, child->childCount(), remaining - 1);
      remaining -= size;
    }
    return nullptr;
  };
  return pick(pick, nullptr, topLevelItemCount(), absolute);
}

int TextureTreeView::nodeCount() const {
  int n = 0;
  for (int i = 0; i < topLevelItemCount(); ++i) n += subtreeSize(topLevelItem(i));
  return n;
}

QTreeWidgetItem* TextureTreeView::countNode() const {
  // The root's first child; the textures are its children.
  QTreeWidgetItem* root = topLevelItem(0);
  return root ? root->child(0) : nullptr;
}

void TextureTreeView::insertTextureNodes(int position, const THWJAM_HEADER& header) {
  QTreeWidgetItem* count = countNode();
  if (!count) return;
  auto* texture = new QTreeWidgetItem;
  decorate(texture, valueNodeText(FieldLabels[0], header.TextureID), 4, 1);
  // Left, Top, Width, Height, Flags: pictures and tags.
  const int pictures[] = {6, 6, 7, 7, 9};
  const int tags[] = {1, 1, 1, 1, 0};
  for (int f = 1; f <= 5; ++f)
    addChild(texture, valueNodeText(FieldLabels[f], fieldValue(header, static_cast<HeaderField>(f))), pictures[f - 1],
             tags[f - 1]);
  count->insertChild(position, texture);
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

void TextureTreeView::setTextureCount(int n) {
  if (QTreeWidgetItem* count = countNode()) count->setText(0, textureCountText(n));
}

void TextureTreeView::setTextureNodeText(int texture, int field, const QString& text) {
  QTreeWidgetItem* count = countNode();
  QTreeWidgetItem* node = count ? count->child(texture) : nullptr;
  if (node && field > 0) node = node->child(field - 1);
  if (node) node->setText(0, text);
}

void TextureTreeView::setNodeText(int absolute, const QString& text) {
  if (QTreeWidgetItem* node = nodeAt(absolute)) node->setText(0, text);
}

void TextureTreeView::setCanvasHeightText(const QString& text) {
  // The root's last child.
  QTreeWidgetItem* root = topLevelItem(0);
  if (QTreeWidgetItem* node = root ? root->child(root->childCount() - 1) : nullptr) node->setText(0, text);
}

void TextureTreeView::setSelectedNode(QTreeWidgetItem* node) {
  setCurrentItem(node);
  if (node) scrollToItem(node);
}

void TextureTreeView::collapseAll(QTreeWidgetItem* node) {
  for (int i = 0; i < node->childCount(); ++i) collapseAll(node->child(i));
  node->setExpanded(false);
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
