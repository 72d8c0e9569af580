// the about box, created once at start-up and shown modally when needed.
#pragma once

#include <QDialog>

namespace quarvel {

class TFQuarvel2About : public QDialog {
  Q_OBJECT
 public:
  explicit TFQuarvel2About(QWidget* parent = nullptr);
};

}  // namespace quarvel
