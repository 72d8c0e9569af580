#include "editor/texture_tree.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

namespace quarvel {

const char* const FieldLabels[8] = {"Texture ID", "Left", "Top", "Width", "Height", "Flags", "Canvas height", "JAM flags"};

namespace {

}  // namespace

int rowHeight(int lineHeight) { return std::max(16, lineHeight + (lineHeight & 1)); }

namespace {

// Every row is 16 pixels high, an even height, as the pictures are; a font whose lines are
// taller makes the rows as tall as its lines, still of even height.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(rowHeight(option.fontMetrics.height()));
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

TextureTreeView::TextureTreeView(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setIndentation(19);
  setUniformRowHeights(true);
  setIconSize(QSize(16, 16));
  setRootIsDecorated(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAutoScroll(true);
  setExpandsOnDoubleClick(false);
  setModel(&model_);
  // The column's width is set from the node texts as they are shown, never by measuring rows.
  header()->setSectionResizeMode(QHeaderView::Fixed);
  header()->setStretchLastSection(false);
  // The selection shows only while the tree has the focus.
  QPalette pal = palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Base));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
  setPalette(pal);
  setItemDelegate(new RowHeightDelegate(this));

  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& node) {
    // A texture opened shows its value nodes, which the column must fit.
    for (int k = 0; k < model_.rowCount(node); ++k) widenColumnFor(model_.index(k, 0, node));
    std::erase_if(expanded_, [](const QPersistentModelIndex& i) { return !i.isValid(); });
    expanded_.emplace_back(node);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& node) {
    std::erase_if(expanded_, [&](const QPersistentModelIndex& i) { return !i.isValid() || i == node; });
  });
  // Texts that change or come in widen the column when they need it.
  connect(&model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
    for (int r = first.row(); r <= last.row(); ++r) widenColumnFor(first.siblingAtRow(r));
  });
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& under, int first, int last) {
    for (int r = first; r <= last; ++r) widenColumnFor(model_.index(r, 0, under));
  });
  // Auto-expand, as single-expand: the newly selected node opens, and the node left closes
  // unless it contains the new one.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            if (before.isValid() && now.isValid()) {
              bool ancestor = false;
              for (QModelIndex p = now.parent(); p.isValid(); p = p.parent()) ancestor |= p == before;
              if (!ancestor) collapse(before);
            }
            if (now.isValid()) expand(now);
            emit selectedNodeChanged();
          });
}

void TextureTreeView::showDocument(const QString& rootText, const THWJAM& jam) {
  beginUpdate();
  expanded_.clear();
  model_.showDocument(rootText, &jam);
  const QModelIndex root = model_.rootNode(), count = model_.countNode();
  expand(root);
  expand(count);
  setCurrentIndex(QModelIndex());

  QStyleOptionViewItem option;
  initViewItemOption(&option);
  nodeOverhead_ = itemDelegate()->sizeHint(option, root).width() - fontMetrics().horizontalAdvance(model_.text(root));
  columnWidth_ = 0;
  for (const QModelIndex& n : {root, count, model_.canvasHeightNode()}) widenColumnFor(n);
  if (model_.textureCount() > 0) {
    // The texture nodes' texts differ only in their digits: the longest ID in the widest digit.
    unsigned highestID = 0;
    for (int i = 0; i < model_.textureCount(); ++i)
      highestID = std::max<unsigned>(highestID, jam.Headers[static_cast<std::size_t>(i)].TextureID);
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fontMetrics().horizontalAdvance(QLatin1Char(c)));
    const QString label = QString::fromLatin1(FieldLabels[0]) + QStringLiteral(": ");
    widenColumn(nodeWidth(2, label) + digit * decimalDigits(highestID));
  }
  endUpdate();
}

void TextureTreeView::clear() {
  expanded_.clear();
  model_.showDocument({}, nullptr);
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

void TextureTreeView::widenColumnFor(const QModelIndex& node) {
  if (node.isValid()) widenColumn(nodeWidth(level(node), model_.text(node)));
}

void TextureTreeView::insertTextureNodes(int position) { model_.textureInserted(position); }

void TextureTreeView::removeTextureNodes(int position) {
  // Without this, the tree would move the selection to a neighbour, which selects its texture.
  if (textureOf(currentIndex()) == position) setCurrentIndex(QModelIndex());
  model_.textureRemoved(position);
}

void TextureTreeView::showTextureAnew(int texture) { model_.textureChanged(texture); }

void TextureTreeView::showEnteredValue(int texture, HeaderField field, std::int64_t value) {
  model_.valueEntered(texture, field, value);
}

void TextureTreeView::setCanvasHeight(int height) { model_.setCanvasHeight(height); }

void TextureTreeView::showTexture(int texture) {
  const QModelIndex node = model_.textureNode(texture);
  if (!node.isValid()) return;
  beginUpdate();
  // Everything below the count node closes but the texture that opens again; the count node
  // itself ends open, as selecting a node inside it makes it visible.
  for (const QPersistentModelIndex& open : std::vector(expanded_))
    if (open.isValid() && open != node && level(open) >= 2) collapse(open);
  for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
    if (!isExpanded(p)) expand(p);
  setSelectedNode(node);
  expand(node);
  endUpdate();
}

TreeTarget TextureTreeView::selectedTarget() const {
  const QModelIndex node = selectedNode();
  if (!node.isValid()) return {};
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

void TextureTreeView::setSelectedNode(const QModelIndex& node) {
  setCurrentIndex(node);
  if (node.isValid()) scrollTo(node);
}

void TextureTreeView::beginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TextureTreeView::endUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0) setUpdatesEnabled(true);
}

void TextureTreeView::mousePressEvent(QMouseEvent* event) {
  // The press selects the node under the pointer (any button), then the editor follows it.
  const QModelIndex hit = indexAt(event->position().toPoint());
  QTreeView::mousePressEvent(event);
  if (hit.isValid() && event->button() != Qt::LeftButton && currentIndex() != hit) setCurrentIndex(hit);
  emit mouseDown(event->button());
}

void TextureTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  emit mouseDoubleClicked();
}

void TextureTreeView::filterTextures(const std::vector<bool>* shown) {
  if (nodeCount() < 2) return;
  const QModelIndex count = nodeAt(1);  // the texture nodes are the count node's children
  beginUpdate();
  for (int i = 0; i < model_.rowCount(count); ++i)
    setRowHidden(i, count, shown && static_cast<std::size_t>(i) < shown->size() && !(*shown)[i]);
  endUpdate();
}

}  // namespace quarvel
