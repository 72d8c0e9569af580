#include "editor/status_panels.h"

#include <QLabel>

namespace quarvel {

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar"));
  // As high as the text in the panels needs (no fixed height, which would cut a larger font off).
  setSizeGripEnabled(true);
  const int widths[3] = {60, 60, 256};
  const char* texts[3] = {"X:", "Y:", ""};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(QString::fromLatin1(texts[i]), this);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Hints carry file names (the recently-used entries'), shown as they are.
    panels_[i]->setTextFormat(Qt::PlainText);
    if (i < 2)
      panels_[i]->setFixedWidth(widths[i]);
    else
      panels_[i]->setMinimumWidth(widths[i]);
    addWidget(panels_[i], i == 2 ? 1 : 0);
  }
}

QString StatusPanels::text(int panel) const { return panels_[panel]->text(); }
void StatusPanels::setText(int panel, const QString& text) {
  if (panel == 2) note_ = text;
  panels_[panel]->setText(text);
}

void StatusPanels::showHint(const QString& hint) { panels_[2]->setText(hint.isEmpty() ? note_ : hint); }

void StatusPanels::endNote() {
  if (panels_[2]->text() == note_) panels_[2]->clear();
  note_.clear();
}

}  // namespace quarvel
