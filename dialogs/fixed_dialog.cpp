#include "dialogs/fixed_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace quarvel {

namespace {

bool fits(const QWidget& control, QSize needed) {
  return needed.width() <= control.width() && needed.height() <= control.height();
}

}  // namespace

FixedDialog::FixedDialog(QWidget* parent, const QString& objectName, const QString& caption, QSize clientSize)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(caption);
  // A fixed frame with the system menu and the close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(clientSize);
}

bool FixedDialog::captionsFit() const {
  for (const QCheckBox* box : findChildren<QCheckBox*>())
    if (!fits(*box, box->sizeHint())) return false;
  for (const QGroupBox* group : findChildren<QGroupBox*>())
    if (group->minimumSizeHint().width() > group->width()) return false;
  for (const QLabel* label : findChildren<QLabel*>())
    if (!label->text().isEmpty() && !fits(*label, label->sizeHint())) return false;
  for (const QPushButton* button : findChildren<QPushButton*>()) {
    // The style's minimum button width says nothing about the caption; its margins do.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    if (button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin > button->width()) return false;
  }
  return true;
}

void FixedDialog::fitFont() {
  QFont f = font();
  for (double size = 8.0; size >= 6.5; size -= 0.5) {
    f.setPointSizeF(size);
    setFont(f);
    if (captionsFit()) return;
  }
}

void FixedDialog::showEvent(QShowEvent* event) {
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

}  // namespace quarvel
