// The main window's status bar: three sunken panels, the pointer's X and Y and a wide one for
// hints and notes, all showing their texts as plain text. Text written into the third panel is
// a note: it stays until the next note or command, and comes back when a hint shown over it
// ends.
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
  // A hint over the note; an empty one (the pointer left a control, a menu closed) gives the
  // panel back to the note.
  void showHint(const QString& hint);
  // A command starts: the previous note goes; a hint shown now stays until the pointer moves on.
  void endNote();

 private:
  QLabel* panels_[3];
  QString note_;  // the third panel's note, shown whenever no hint is
};

}  // namespace quarvel
