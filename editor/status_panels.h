// The main window's status bar: three sunken panels, the pointer's X and Y and a wide one for
// hints and notes, all showing their texts as plain text.
#pragma once

#include <QStatusBar>

class QLabel;

namespace quarvel {

class StatusPanels : public QStatusBar {
  Q_OBJECT
 public:
  explicit StatusPanels(QWidget* parent = nullptr);
  QString text(int panel) const;
  void setText(int panel, const QString& text);

 private:
  QLabel* panels_[3];
};

}  // namespace quarvel
