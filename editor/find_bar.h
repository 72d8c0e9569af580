// The small bar above the texture tree that finds textures by ID: a field for an ID, a range or
// flags (jam/texture_query.h), buttons for the previous and next match, a filter switch that
// hides the tree's textures that do not match, and a close button. It only reads what is typed;
// whoever shows it acts on its signals, and the document is never changed by it.
#pragma once

#include <QWidget>
#include <optional>

#include "jam/texture_query.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace quarvel {

class FindBar : public QWidget {
  Q_OBJECT
 public:
  explicit FindBar(QWidget* parent = nullptr);

  // Controls, named as their Qt object names.
  QLineEdit* EFind;
  QToolButton *TBFindPrevious, *TBFindNext, *TBFilter, *TBFindClose;
  QLabel* LFindState;

  // Shows the bar with the focus in its field, the text there selected.
  void open();
  // Hides the bar; the filter, if on, is dropped (closed() tells).
  void close();

  // What the field holds, or nothing when it is no query.
  std::optional<TextureQuery> query() const;
  bool filtering() const;
  // A short word on how the search went beside the field ("No match"), or none.
  void setState(const QString& text);

 signals:
  // The text was edited.
  void queryEdited();
  void nextRequested();
  void previousRequested();
  void filterToggled(bool on);
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quarvel
