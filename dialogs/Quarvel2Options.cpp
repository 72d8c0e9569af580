#include "dialogs/Quarvel2Options.h"

namespace quarvel {

TFOptions::TFOptions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FOptions"));
  setWindowTitle(QStringLiteral("Options"));
}

}  // namespace quarvel
