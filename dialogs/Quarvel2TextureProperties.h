// the texture properties dialog, created once at start-up and shown modally when needed.
#pragma once

#include <QDialog>

namespace quarvel {

class TFTextureProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TFTextureProperties(QWidget* parent = nullptr);
};

}  // namespace quarvel
