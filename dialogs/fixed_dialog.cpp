#include "dialogs/fixed_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace quarvel {

namespace {

bool fits(const QWidget& control, QSize needed) {
  return needed.width() <= control.width() && needed.height() <= control.height();
}

// The room a button's caption needs: the text and the style's margins either side.
int buttonTextWidth(const QPushButton& button) {
  const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
  return button.fontMetrics().horizontalAdvance(button.text()) + 2 * margin;
}

// The room a check box's caption needs: its width as the box would take it, and the taller of
// the text line and the indicator (without the room the style leaves around them).
QSize checkBoxNeeds(const QCheckBox& box) {
  const int indicator = box.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &box);
  return {box.sizeHint().width(), std::max(indicator, box.fontMetrics().height())};
}

// The desktop's usual application font, for which the forms' pixel sizes are kept as drawn.
constexpr double kUsualPointSize = 9.0;
constexpr double kUsualPixelSize = 12.0;  // 9 points at 96 dots per inch

}  // namespace

FixedDialog::FixedDialog(QWidget* parent, const QString& objectName, const QString& caption, QSize clientSize)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  // A fixed frame with the system menu and the close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The drawing's size until the layout sets the dialog's own.
  resize(scaled(clientSize.width()), scaled(clientSize.height()));
}

double FixedDialog::designScale() {
  const QFont font = QApplication::font();
  const double ratio =
      font.pointSizeF() > 0 ? font.pointSizeF() / kUsualPointSize : font.pixelSize() / kUsualPixelSize;
  return std::max(1.0, ratio);
}

int FixedDialog::scaled(int designPixels) const {
  return static_cast<int>(std::lround(designPixels * designScale()));
}

QMargins FixedDialog::scaled(QMargins m) const {
  return {scaled(m.left()), scaled(m.top()), scaled(m.right()), scaled(m.bottom())};
}

QSize FixedDialog::captionNeeds(const QWidget& widget) {
  if (const auto* button = qobject_cast<const QPushButton*>(&widget))
    return {buttonTextWidth(*button), button->sizeHint().height()};
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->hasScaledContents()) return {};  // a picture shown at the drawn size
    return label->sizeHint();
  }
  if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) return checkBoxNeeds(*box);
  // An edit needs the height of its text line and frame; its width is the drawing's.
  if (qobject_cast<const QLineEdit*>(&widget)) return {0, widget.minimumSizeHint().height()};
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
    return {combo->minimumSizeHint().width(), combo->sizeHint().height()};
  return {};
}

void FixedDialog::boxMargins(QGroupBox* box, QLayout* layout, QMargins designMargins, QLayout* inner,
                             QMargins innerMargins) {
  boxMargins_.push_back({box, layout, designMargins, inner, innerMargins});
}

bool FixedDialog::applySizes() {
  bool fit = true;
  for (const BoxMargins& b : boxMargins_) {
    // The box's contents rectangle already leaves out its frame and title.
    const QMargins frame = b.box->contentsMargins();
    const QMargins drawn = scaled(b.margins);
    b.layout->setContentsMargins(std::max(0, drawn.left() - frame.left()), std::max(0, drawn.top() - frame.top()),
                                 std::max(0, drawn.right() - frame.right()),
                                 std::max(0, drawn.bottom() - frame.bottom()));
    const QMargins surplus(std::max(0, frame.left() - drawn.left()), std::max(0, frame.top() - drawn.top()),
                           std::max(0, frame.right() - drawn.right()), std::max(0, frame.bottom() - drawn.bottom()));
    if (b.inner) {
      const QMargins inner = scaled(b.innerMargins);
      b.inner->setContentsMargins(
          std::max(0, inner.left() - surplus.left()), std::max(0, inner.top() - surplus.top()),
          std::max(0, inner.right() - surplus.right()), std::max(0, inner.bottom() - surplus.bottom()));
      if (surplus.top() > inner.top()) fit = false;
    } else if (surplus.top() > 0) {
      fit = false;
    }
  }
  for (const Drawn& c : controls_) {
    const QSize drawn(scaled(c.size.width()), scaled(c.size.height()));
    const QSize needs = captionNeeds(*c.widget);
    if (needs.width() > drawn.width() || needs.height() > drawn.height()) fit = false;
    c.widget->setFixedSize(drawn.expandedTo(needs));
  }
  // The boxes and panels are measured with their controls' new sizes.
  for (QLayout* layout : findChildren<QLayout*>()) layout->invalidate();
  for (const Drawn& c : containers_) {
    const QSize drawn(scaled(c.size.width()), scaled(c.size.height()));
    c.widget->setMinimumSize(drawn);
    const QSize needs = c.widget->minimumSizeHint();
    if (needs.width() > drawn.width() || needs.height() > drawn.height()) fit = false;
  }
  return fit;
}

void FixedDialog::finishLayout(QLayout* top) {
  top->setSizeConstraint(QLayout::SetFixedSize);
  const double scale = designScale();
  QFont f = font();
  for (double size = 8.0 * scale;; size -= 0.5 * scale) {
    // A label with a fixed size keeps the size hint of its old font.
    for (const Drawn& c : controls_) {
      c.widget->setMinimumSize(0, 0);
      c.widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    f.setPointSizeF(size);
    setFont(f);
    if (applySizes() || size - 0.5 * scale < 6.5 * scale) break;
  }
  // The layouts measured the controls at every size tried; they measure again at the last.
  for (QLayout* layout : findChildren<QLayout*>()) layout->invalidate();
  top->activate();
}

bool FixedDialog::captionsFit() const {
  for (const QCheckBox* box : findChildren<QCheckBox*>())
    if (!fits(*box, checkBoxNeeds(*box))) return false;
  for (const QGroupBox* group : findChildren<QGroupBox*>())
    if (group->minimumSizeHint().width() > group->width()) return false;
  for (const QLabel* label : findChildren<QLabel*>())
    if (!label->text().isEmpty() && !fits(*label, label->sizeHint())) return false;
  for (const QPushButton* button : findChildren<QPushButton*>())
    // The style's minimum button width says nothing about the caption; its margins do.
    if (buttonTextWidth(*button) > button->width()) return false;
  return true;
}

void FixedDialog::showEvent(QShowEvent* event) {
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

}  // namespace quarvel
