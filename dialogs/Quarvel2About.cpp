#include "dialogs/Quarvel2About.h"

namespace quarvel {

TFQuarvel2About::TFQuarvel2About(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FQuarvel2About"));
  setWindowTitle(QStringLiteral("About"));
}

}  // namespace quarvel
