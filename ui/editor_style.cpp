/*
 * Takes the two bar extension-button icons from the editor's own SVG pictures and passes every
 * other standard icon to the wrapped platform style.
 */
#include "ui/editor_style.h"

#include "ui/icons.h"

namespace quarvel {

EditorStyle::EditorStyle() = default;

QIcon EditorStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
      return toolbarIcon("extension_horizontal");
    case SP_ToolBarVerticalExtensionButton:
      return toolbarIcon("extension_vertical");
    default:
      return QProxyStyle::standardIcon(icon, option, widget);
  }
}

}  // namespace quarvel
