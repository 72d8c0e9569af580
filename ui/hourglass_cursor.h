// The hourglass cursor of a long file operation: the default cursor comes back however the
// guarded block ends.
#pragma once

#include <QApplication>

namespace quarvel {

class HourglassCursor {
 public:
  HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourglassCursor() { restore(); }
  void restore() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;

 private:
  bool active_ = true;
};

}  // namespace quarvel
