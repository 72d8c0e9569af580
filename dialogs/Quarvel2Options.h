// the options dialog, created once at start-up and shown modally when needed.
#pragma once

#include <QDialog>

namespace quarvel {

class TFOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TFOptions(QWidget* parent = nullptr);
};

}  // namespace quarvel
