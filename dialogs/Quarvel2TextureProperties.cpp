#include "dialogs/Quarvel2TextureProperties.h"

namespace quarvel {

TFTextureProperties::TFTextureProperties(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FTextureProperties"));
  setWindowTitle(QStringLiteral("Texture Properties"));
}

}  // namespace quarvel
